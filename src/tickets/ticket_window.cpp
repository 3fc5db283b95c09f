/*
 * Builds and drives the ticketing dialog: it lays out the vehicle, product, price, weight and
 * custom-memo boxes with a column of side buttons, and a one-second timer keeps the date and time
 * current and copies the live scale weight into the gross or tare box. Weight and price changes
 * flow on through recomputeNet and PriceText, so net and price to pay follow the scale. A
 * registration entered in the rego box runs vehicleLookup, which either treats it as a driver code
 * and saves at once, or opens the ticket selection to start a new ticket or complete an open one.
 * Saving, reprinting and cancelling go through TicketStore, with the printer callable built in the
 * constructor. The members m_ticketMode, m_weighType, m_liveToTare and the global
 * DriverCodeEntered carry state between lookup, timer and save. Failures are routed through
 * reported and showFailure, which remembers the last message so activation does not repeat it.
 */
#include "ticket_window.h"

#include "config/settings.h"
#include "core/errors.h"
#include "core/shared_state.h"
#include "core/timing.h"
#include "current_vehicles_window.h"
#include "db/database.h"
#include "registers/column_width.h"
#include "registers/register_controls.h"
#include "registers/trucks_window.h"
#include "scale/scale_input.h"
#include "scale/serial_port.h"
#include "ticket_columns.h"
#include "ticket_form_checks.h"
#include "ticket_kinds.h"
#include "ticket_rules.h"
#include "ticket_selection_window.h"
#include "ui/access_gate.h"
#include "ui/combo_text.h"
#include "ui/disconnect_controls.h"
#include "ui/presenter.h"
#include "ui/screen_scale.h"
#include "ui/typed_length_validator.h"
#include "ui/upper_case_validator.h"
#include "weight_entry_validator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace kv {

namespace {

// Only a key press of Return or keypad Enter counts; releases and every other event type return
// false, so the filter hands them on unchanged.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A register box with an UpperCaseValidator attached; the validator is parented to the box and is
// destroyed with it.
QLineEdit* makeBox(const QString& name, int maxLength, QWidget* parent)
{
    QLineEdit* box = MakeRegisterBox(name, maxLength, parent);
    box->setValidator(new UpperCaseValidator(box));
    return box;
}

// The operator picks from the list explicitly; typing never changes what was typed.
QComboBox* makeCombo(const QString& name, int maxLength, QWidget* parent)
{
    QComboBox* combo = MakeRegisterCombo(name, maxLength, parent);
    // Popup mode lists matches under the box instead of writing the rest of a match into the typed
    // text.
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Narrower than in the registers: beside the weights and the buttons the
    // window must still fit a 1280-pixel screen; the layout widens it when it can.
    combo->setMinimumContentsLength(16);
    return combo;
}

// A name from a register may be longer than its ticket column: the box keeps it
// whole for the save to refuse, and only typing is held to the column.
QComboBox* makeRegisterNameCombo(const QString& name, const QString& column, QWidget* parent)
{
    // The combo itself gets 0 here; the limit on typing comes only from the TypedLengthValidator,
    // whose width is read for this column of the Tickets table.
    QComboBox* combo = makeCombo(name, 0, parent);
    combo->setValidator(
        new TypedLengthValidator(ColumnWidth(QStringLiteral("Tickets"), column), combo));
    return combo;
}

// The limit binds what the operator types; the live weight and the weights
// computed from it are kept whole.
constexpr int WeightTypingLimit = 6;

QLineEdit* makeWeightBox(const QString& name, QWidget* parent)
{
    // Used for the net box only; gross and tare use makeTypedWeightBox so a hand-typed weight is
    // held to digits.
    QLineEdit* box = MakeRegisterBox(name, 0, parent);
    box->setValidator(new UpperCaseValidator(box, WeightTypingLimit));
    return box;
}

// A weight typed by hand is digits: anything else could not be weighed with.
QLineEdit* makeTypedWeightBox(const QString& name, QWidget* parent)
{
    QLineEdit* box = MakeRegisterBox(name, 0, parent);
    box->setValidator(new WeightEntryValidator(box));
    return box;
}

QString pricePerTicketText()
{
    // A setting that does not read as a number is shown as a default-constructed Decimal,
    // formatted to two decimals after the currency symbol.
    const std::optional<Decimal> price = NumberFromSetting(Settings.PricePerTicket);
    return Settings.CurrencySymbol +
           FormatNumber(QStringLiteral("%0.2f"), price.value_or(Decimal()));
}

} // namespace

// m_store and m_lookups work on the same Database as the window, and m_printer binds PrintTicket
// to the global Settings, WeightFormat and StartDirectory, so saves and reprints print through one
// callable.
TfmTicket::TfmTicket(Database& database, QWidget* parent)
    : QDialog(parent), m_database(database), m_store(database), m_lookups(database),
      m_printer([](const TicketPrintout& printout) {
          PrintTicket(printout, Settings, WeightFormat, StartDirectory);
      })
{
    setObjectName(QStringLiteral("fmTicket"));
    setWindowTitle(QStringLiteral("Ticketing"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    setModal(true);
    // The controls must exist before FormCreate, which writes the first values into them.
    buildControls();
    FormCreate();
}

TfmTicket::~TfmTicket()
{
    // Runs in the derived destructor body, before QDialog's destructor deletes the child widgets.
    DisconnectControls(*this);
}

void TfmTicket::buildControls()
{
    // The rego box takes at most 20 characters; a text of exactly the driver code length is
    // handled differently by vehicleLookup.
    m_cbTruckRego = makeCombo(QStringLiteral("cbTruckRego"), 20, this);
    m_cbClientName =
        makeRegisterNameCombo(QStringLiteral("cbClientName"), QStringLiteral("CLIENTNAME"), this);
    m_ebAccount = makeBox(QStringLiteral("ebAccount"), 6, this);
    // Read-only: the account is filled from the client name lookup, the vehicle register or a
    // stored ticket, never typed.
    m_ebAccount->setReadOnly(true);
    m_cbProduct = makeRegisterNameCombo(QStringLiteral("cbProduct"), QStringLiteral("GOODS"), this);
    m_ebpricePerTonne = makeBox(QStringLiteral("ebpricePerTonne"), 20, this);
    m_ebPriceToPay = makeBox(QStringLiteral("ebPriceToPay"), 20, this);
    // Six characters, matching the six-digit ticket numbers TicketStore hands out.
    m_ebTicketNo = makeBox(QStringLiteral("ebTicketNo"), 6, this);
    m_ebDate = makeBox(QStringLiteral("ebDate"), 0, this);
    // Date and time are rewritten by the timer every second and by a reprint, so the operator
    // never edits them.
    m_ebDate->setReadOnly(true);
    m_ebTime = makeBox(QStringLiteral("ebTime"), 0, this);
    m_ebTime->setReadOnly(true);
    m_ebGross = makeTypedWeightBox(QStringLiteral("ebGross"), this);
    m_ebTare = makeTypedWeightBox(QStringLiteral("ebTare"), this);
    m_ebNet = makeWeightBox(QStringLiteral("ebNet"), this);
    QFont weights = m_ebGross->font();
    // The three weight boxes share a bold font at twice the default point size, e.g. 9 points
    // becomes 18.
    weights.setPointSize(weights.pointSize() * 2);
    weights.setBold(true);
    for (QLineEdit* box : {m_ebGross, m_ebTare, m_ebNet}) {
        box->setFont(weights);
        box->setAlignment(Qt::AlignRight);
    }
    m_ckManualWeighing = new QCheckBox(QStringLiteral("&Manual Weighing"), this);
    m_ckManualWeighing->setObjectName(QStringLiteral("ckManualWeighing"));
    m_laScaleState = new QLabel(QStringLiteral("Scale not answering:\nweight not live"), this);
    m_laScaleState->setObjectName(QStringLiteral("laScaleState"));
    m_laScaleState->setStyleSheet(QStringLiteral("color: #c00000;"));
    QFont warning = m_laScaleState->font();
    warning.setPointSize(warning.pointSize() * 3 / 2);
    warning.setBold(true);
    m_laScaleState->setFont(warning);
    // Wrapped to its column and holding its place while hidden, so the window
    // neither widens nor rearranges itself when the scale stops answering.
    m_laScaleState->setWordWrap(true);
    QSizePolicy warningPolicy = m_laScaleState->sizePolicy();
    warningPolicy.setRetainSizeWhenHidden(true);
    m_laScaleState->setSizePolicy(warningPolicy);
    m_laScaleState->hide();
    m_ckOverridePrice = new QCheckBox(QStringLiteral("&Override Price"), this);
    m_ckOverridePrice->setObjectName(QStringLiteral("ckOverridePrice"));

    auto* boxes = new QGridLayout;
    AddLabelledBox(*boxes, QStringLiteral("Vehicle Rego"), QStringLiteral("laTruckRego"),
                   m_cbTruckRego);
    AddLabelledBox(*boxes, QStringLiteral("Client Name"), QStringLiteral("laClientName"),
                   m_cbClientName);
    AddLabelledBox(*boxes, QStringLiteral("Account No"), QStringLiteral("laAccount"), m_ebAccount);
    AddLabelledBox(*boxes, QStringLiteral("Goods \\ Product"), QStringLiteral("laProduct"),
                   m_cbProduct);
    AddLabelledBox(*boxes, QStringLiteral("Price / Unit"), QStringLiteral("laPricePerTonne"),
                   m_ebpricePerTonne);
    AddLabelledBox(*boxes, QStringLiteral("Price To Pay "), QStringLiteral("laPriceToPay"),
                   m_ebPriceToPay);
    // AddLabelledBox creates the labels under these object names; they are fetched back so
    // FormActivate can hide them together with the price boxes.
    m_laPricePerTonne = findChild<QLabel*>(QStringLiteral("laPricePerTonne"));
    m_laPriceToPay = findChild<QLabel*>(QStringLiteral("laPriceToPay"));
    // The memos and their labels are indexed 1 to 6 with at(), so each array holds at least seven
    // entries; index 0 is not used in this file.
    for (int i = 1; i <= 6; ++i) {
        m_meLabel.at(i) = new QLabel(this);
        m_meLabel.at(i)->setObjectName(QStringLiteral("meLabel%1").arg(i));
        m_meCustom.at(i) = new QPlainTextEdit(this);
        m_meCustom.at(i)->setObjectName(QStringLiteral("meCustom%1").arg(i));
        m_meCustom.at(i)->setTabChangesFocus(true);
        // Two text lines plus 12 pixels of frame, e.g. a 16-pixel font height gives a 44-pixel
        // memo.
        m_meCustom.at(i)->setFixedHeight(m_meCustom.at(i)->fontMetrics().height() * 2 + 12);
        const int row = boxes->rowCount();
        boxes->addWidget(m_meLabel.at(i), row, 0);
        boxes->addWidget(m_meCustom.at(i), row, 1);
        // The filter lets Enter move from one memo to the next instead of adding a line.
        m_meCustom.at(i)->installEventFilter(this);
    }

    auto* numbers = new QGridLayout;
    AddLabelledBox(*numbers, QStringLiteral("Ticket No"), QStringLiteral("laTicketNo"),
                   m_ebTicketNo);
    AddLabelledBox(*numbers, QStringLiteral("Date"), QStringLiteral("laDate"), m_ebDate);
    AddLabelledBox(*numbers, QStringLiteral("Time"), QStringLiteral("laTime"), m_ebTime);
    AddLabelledBox(*numbers, QStringLiteral("Gross"), QStringLiteral("laGross"), m_ebGross);
    AddLabelledBox(*numbers, QStringLiteral("Tare"), QStringLiteral("laTare"), m_ebTare);
    AddLabelledBox(*numbers, QStringLiteral("Net"), QStringLiteral("laNet"), m_ebNet);
    // Each addWidget at rowCount() appends a fresh row, so the warning, the two check boxes and
    // the direction group stack in this order beneath the weights.
    numbers->addWidget(m_laScaleState, numbers->rowCount(), 1);
    numbers->addWidget(m_ckManualWeighing, numbers->rowCount(), 1);
    numbers->addWidget(m_ckOverridePrice, numbers->rowCount(), 1);

    m_gbDirection = new QGroupBox(QStringLiteral("Stock Direction"), this);
    m_gbDirection->setObjectName(QStringLiteral("gbDirection"));
    m_rbIn = new QRadioButton(QStringLiteral("In"), m_gbDirection);
    m_rbIn->setObjectName(QStringLiteral("rbIn"));
    m_rbOut = new QRadioButton(QStringLiteral("Out"), m_gbDirection);
    m_rbOut->setObjectName(QStringLiteral("rbOut"));
    m_rbNA = new QRadioButton(QStringLiteral("NA"), m_gbDirection);
    m_rbNA->setObjectName(QStringLiteral("rbNA"));
    auto* directions = new QHBoxLayout(m_gbDirection);
    for (QRadioButton* button : {m_rbIn, m_rbOut, m_rbNA}) {
        directions->addWidget(button);
    }
    numbers->addWidget(m_gbDirection, numbers->rowCount(), 0, 1, 2);
    // Spare height goes below the controls, never into the warning's row.
    numbers->setRowStretch(numbers->rowCount(), 1);

    // Every side button is at least 190 by 48 pixels; FormCreate widens any whose caption needs
    // more after the font is scaled.
    auto button = [this](const char* caption, const char* name) {
        QPushButton* made = MakeRegisterButton(QLatin1String(caption), QLatin1String(name), this);
        made->setMinimumSize(190, 48);
        return made;
    };
    m_xpButton1 = button("Show Active Vehicles", "xpButton1");
    m_btPrintTicket = button("Accept/Print", "btPrintTicket");
    m_btTareOnly = button("Tare Only", "btTareOnly");
    m_btGrossOnly = button("Gross Only", "btGrossOnly");
    m_btCycleWeigh = button("Record Tare", "btCycleWeigh");
    m_btReprintTicket = button("Reprint", "btReprintTicket");
    m_btCancelTicket = button("Cancel", "btCancelTicket");
    m_btClear = button("Clear", "btClear");
    m_btExit = button("Close", "btExit");
    auto* buttons = new QVBoxLayout;
    // The order of sideButtons is the top-to-bottom order of the column.
    for (QPushButton* b : sideButtons()) {
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    // Spare width is shared three to two between the left boxes and the weight column; the buttons
    // keep their own width.
    layout->addLayout(boxes, 3);
    layout->addSpacing(16);
    layout->addLayout(numbers, 2);
    layout->addSpacing(16);
    layout->addLayout(buttons);

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    // Started at the end of FormCreate and stopped in FormClose.
    m_Timer1->setInterval(1000);

    // Enter in these four controls is handled by eventFilter rather than by the dialog.
    m_cbTruckRego->lineEdit()->installEventFilter(this);
    m_cbProduct->lineEdit()->installEventFilter(this);
    m_ebGross->installEventFilter(this);
    m_ebpricePerTonne->installEventFilter(this);

    connect(m_Timer1, &QTimer::timeout, this, &TfmTicket::Timer1Timer);
    // activated fires when the operator picks an item, not while typing, so a lookup runs only on
    // a pick or Enter.
    connect(m_cbTruckRego, &QComboBox::activated, this, &TfmTicket::cbTruckRegoClick);
    // Enter handed on by the completion list reaches the box without passing its filter.
    connect(m_cbTruckRego->lineEdit(), &QLineEdit::returnPressed, this, &TfmTicket::requestLookup);
    connect(m_cbClientName, &QComboBox::editTextChanged, this, &TfmTicket::cbClientNameChange);
    connect(m_cbProduct, &QComboBox::activated, this, &TfmTicket::cbProductClick);
    // Both typing and the timer's writes reach weightChanged through textChanged; the timer sets
    // m_inTimer first so a bad reading raises no message box.
    connect(m_ebGross, &QLineEdit::textChanged, this, &TfmTicket::weightChanged);
    connect(m_ebTare, &QLineEdit::textChanged, this, &TfmTicket::weightChanged);
    connect(m_ebGross, &QLineEdit::editingFinished, this, &TfmTicket::weightChanged);
    connect(m_ebTare, &QLineEdit::editingFinished, this, &TfmTicket::weightChanged);
    // Each new net re-prices the ticket through ebNetChange.
    connect(m_ebNet, &QLineEdit::textChanged, this, &TfmTicket::ebNetChange);
    connect(m_ebpricePerTonne, &QLineEdit::textChanged, this, &TfmTicket::ebpricePerTonneChange);
    connect(m_ckManualWeighing, &QCheckBox::clicked, this, &TfmTicket::ckManualWeighingClick);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmTicket::xpButton1Click);
    connect(m_btPrintTicket, &QPushButton::clicked, this, &TfmTicket::btPrintTicketClick);
    connect(m_btTareOnly, &QPushButton::clicked, this, &TfmTicket::btTareOnlyClick);
    connect(m_btGrossOnly, &QPushButton::clicked, this, &TfmTicket::btGrossOnlyClick);
    connect(m_btReprintTicket, &QPushButton::clicked, this, &TfmTicket::btReprintTicketClick);
    connect(m_btCancelTicket, &QPushButton::clicked, this, &TfmTicket::btCancelTicketClick);
    connect(m_btCycleWeigh, &QPushButton::clicked, this, &TfmTicket::btCycleWeighClick);
    connect(m_btClear, &QPushButton::clicked, this, &TfmTicket::btClearClick);
    connect(m_btExit, &QPushButton::clicked, this, &TfmTicket::btExitClick);
    // A number typed short is the six-digit number it stands for.
    connect(m_ebTicketNo, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<QString> number = TypedTicketNumber(m_ebTicketNo->text())) {
            m_ebTicketNo->setText(*number);
        }
    });
}

// Only std::exception is caught; anything else thrown by the action leaves this method.
void TfmTicket::reported(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        showFailure(error);
    }
}

void TfmTicket::showFailure(const std::exception& error)
{
    // Kept so changeEvent can tell whether a failure on activation is the one just shown.
    m_lastFailure = ExceptionText(error);
    ShowMessageBox(m_lastFailure);
}

void TfmTicket::FormCreate()
{
    // DriverCodeEntered is global; it starts false so the first save is not taken for a
    // driver-code weighing.
    DriverCodeEntered = false;
    ScaleFormToScreen(*this);
    // The buttons' minimum width must still hold their captions in the scaled font.
    for (QPushButton* button : sideButtons()) {
        button->setMinimumWidth(qMax(button->minimumWidth(), button->sizeHint().width()));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    // This window always weighs on scale 1; the number is passed on with each form and with
    // ticketSaved.
    m_scaleNumber = 1;
    m_ticketMode = NewTicketMode;
    // With m_liveToTare false the timer writes the live weight into gross; vehicleLookup switches
    // it to tare for an open ticket whose first weight is the heavier.
    m_liveToTare = false;
    // The direction group is shown only with stock level control, and NA is checked so a direction
    // is always chosen.
    m_gbDirection->setVisible(Settings.StockLevelControl);
    m_rbNA->setChecked(true);
    m_ebGross->setText(QStringLiteral("0"));
    m_ebNet->setText(QStringLiteral("0"));
    m_ebTare->setText(QStringLiteral("0"));
    const QDateTime now = Clock::now();
    m_ebDate->setText(DateBoxText(now));
    m_ebTime->setText(TimeBoxText(now));
    // Run through reported so a database failure at construction shows a message and leaves the
    // number box empty instead of aborting.
    reported([this] { GetNextTicketNo(); });
    m_ckManualWeighing->setChecked(false);
    m_ebPriceToPay->setText(Settings.PricingMode == QLatin1String("PricePerTicket")
                                ? pricePerTicketText()
                                : Settings.CurrencySymbol + QStringLiteral("0.00"));
    m_Timer1->start();
}

void TfmTicket::changeEvent(QEvent* event)
{
    // ActivationChange arrives on both gaining and losing focus; isActiveWindow limits the work to
    // gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        try {
            FormActivate();
            // Cleared after a success so a later failure with the same text is shown again.
            m_lastFailure.clear();
        } catch (const std::exception& error) {
            // Coming back from the message about this same failure (the database
            // down): saying it again would bring the window back to say it again.
            if (ExceptionText(error) != m_lastFailure) {
                showFailure(error);
            }
        }
    }
    QDialog::changeEvent(event);
}

void TfmTicket::refillLists()
{
    SetComboItems(*m_cbClientName, m_lookups.clientNames());
    SetComboItems(*m_cbProduct, m_lookups.productNames());
    SetComboItems(*m_cbTruckRego, m_lookups.registrations());
}

void TfmTicket::FormActivate()
{
    // Price visibility follows the setting on every activation, including one that is skipped
    // below.
    const bool pricing = !Settings.PricingMode.isEmpty();
    for (QWidget* control : std::initializer_list<QWidget*>{m_ebpricePerTonne, m_ebPriceToPay,
                                                            m_laPricePerTonne, m_laPriceToPay}) {
        control->setVisible(pricing);
    }
    // Set by xpButton1Click when the vehicle list is active; it is consumed by exactly one
    // activation.
    if (m_skipNextActivate) {
        m_skipNextActivate = false;
        return;
    }
    refillLists();
    // Coming back from one of this window's own dialogs (vehicle, selection,
    // messages) keeps the ticket being weighed; only the first activation starts afresh.
    if (m_activatedOnce) {
        return;
    }
    m_activatedOnce = true;
    m_ebNet->setText(QStringLiteral("0"));
    // An empty custom label hides its memo and label; hidden memos are skipped by Enter navigation
    // and by reprint, and form() reports them as not shown.
    for (int i = 1; i <= 6; ++i) {
        m_meCustom.at(i)->clear();
        m_meLabel.at(i)->setText(Settings.CustomLabel.at(i));
        const bool shown = !Settings.CustomLabel.at(i).isEmpty();
        m_meCustom.at(i)->setVisible(shown);
        m_meLabel.at(i)->setVisible(shown);
    }
    m_cbTruckRego->setFocus();
}

void TfmTicket::Timer1Timer()
{
    const QDateTime now = Clock::now();
    m_ebDate->setText(DateBoxText(now));
    m_ebTime->setText(TimeBoxText(now));
    showScaleState();
    // In manual weighing the boxes hold what the operator typed, so only date, time and the scale
    // warning are refreshed.
    if (m_ckManualWeighing->isChecked()) {
        return;
    }
    // While set, weightChanged and ebNetChange swallow their errors, so a bad reading does not
    // bring up a message box every second.
    m_inTimer = true;
    try {
        const QString weight = LiveWeightText(LatestWeight());
        // m_liveToTare decides which box follows the scale: gross normally, tare when completing
        // an open ticket whose first weight was heavier.
        if (!m_liveToTare) {
            m_ebGross->setText(weight);
            // In tonnes the gross is reformatted to two decimals, e.g. a reading of 14.2 shows as
            // 14.20.
            if (Settings.Units == QLatin1String("Tonnes")) {
                m_ebGross->setText(
                    FormatNumber(QStringLiteral("%0.2f"), NumberFromBox(m_ebGross->text())));
            }
        } else {
            m_ebTare->setText(weight);
        }
        recomputeNet();
    } catch (const std::exception&) {
        // A weight text that is not a number leaves the boxes as they are.
    }
    m_inTimer = false;
}

void TfmTicket::recomputeNet()
{
    // An empty result from NetText leaves the net box as it was.
    const QString net = NetText(m_ebGross->text(), m_ebTare->text(), WeightFormat);
    if (!net.isEmpty()) {
        m_ebNet->setText(net);
    }
}

void TfmTicket::weightChanged()
{
    try {
        recomputeNet();
    } catch (const std::exception& error) {
        if (!m_inTimer) {
            ShowMessageBox(ExceptionText(error));
        }
    }
}

void TfmTicket::ebNetChange()
{
    // No price is computed when the price is overridden, when there is no unit price or when
    // pricing is per ticket; otherwise the price is computed from net and unit price.
    if (m_ckOverridePrice->isChecked() || m_ebpricePerTonne->text().isEmpty() ||
        Settings.PricingMode == QLatin1String("PricePerTicket")) {
        return;
    }
    try {
        m_ebPriceToPay->setText(
            PriceText(Settings.CurrencySymbol, m_ebNet->text(), m_ebpricePerTonne->text()));
    } catch (const std::exception& error) {
        if (!m_inTimer) {
            ShowMessageBox(ExceptionText(error));
        }
    }
}

void TfmTicket::ebpricePerTonneChange()
{
    // A price per ticket is the setting's whatever the goods.
    if (m_ebpricePerTonne->text().isEmpty() || m_ebNet->text().isEmpty() ||
        Settings.PricingMode == QLatin1String("PricePerTicket")) {
        return;
    }
    reported([this] {
        m_ebPriceToPay->setText(
            PriceText(Settings.CurrencySymbol, m_ebNet->text(), m_ebpricePerTonne->text()));
    });
}

void TfmTicket::cbClientNameChange(const QString& text)
{
    // Fires on every edit of the client text, including those made by code, so the account follows
    // each change and is cleared by the lookup when the name has none.
    reported([this, &text] { m_ebAccount->setText(m_lookups.clientAccount(text)); });
}

void TfmTicket::cbProductClick(int index)
{
    // The picked item's text is used, not the box's current text, which may still hold what was
    // typed.
    const QString name = m_cbProduct->itemText(index);
    reported([this, &name] {
        // A product with no stored price leaves the unit price box as it was.
        if (const std::optional<QString> price = m_lookups.productPrice(name)) {
            m_ebpricePerTonne->setText(*price);
        }
    });
}

void TfmTicket::cbTruckRegoClick(int)
{
    // The index is not needed: the lookup reads the rego box's own text.
    requestLookup();
}

void TfmTicket::requestLookup()
{
    // Picking a completion with Enter reports both the pick and the key;
    // both arrive in one event and make one lookup.
    if (m_lookupRequested) {
        return;
    }
    m_lookupRequested = true;
    // The zero-delay timer runs after the current event is handled, so the pick and the Enter that
    // arrive together find the flag set; it is cleared before the lookup, so dialogs the lookup
    // opens cannot block the next request.
    QTimer::singleShot(0, this, [this] {
        m_lookupRequested = false;
        reported([this] { vehicleLookup(); });
    });
}

void TfmTicket::chooseVehicle(const QString& rego)
{
    // Called from the current vehicles list when a vehicle is chosen; the lookup runs as if the
    // registration had been entered.
    SetComboText(*m_cbTruckRego, rego);
    reported([this] { vehicleLookup(); });
}

void TfmTicket::vehicleLookup()
{
    // Registrations are kept in capitals; one typed in lower case is the same vehicle.
    const QString rego = m_cbTruckRego->currentText().toUpper();
    if (rego != m_cbTruckRego->currentText()) {
        SetComboText(*m_cbTruckRego, rego);
    }
    // Only the length decides, e.g. with a driver code length of 4, "AB12" is taken as a driver
    // code and "AB123" as a registration.
    DriverCodeEntered = rego.size() == Settings.DriverCodeLength;
    // However the lookup ends, the next one starts without a driver code.
    struct ClearDriverCode
    {
        // The destructor runs on every return and on a throw; btPrintTicketClick at the end of the
        // lookup still sees the flag true because it runs before the guard is destroyed.
        ~ClearDriverCode() { DriverCodeEntered = false; }
    } clearDriverCode;

    std::optional<TruckRecord> truck;
    if (DriverCodeEntered) {
        // A driver code always starts a new ticket; an unknown code empties the rego box and stops
        // without asking anything.
        m_ticketMode = NewTicketMode;
        truck = m_lookups.truck(rego);
        if (!truck) {
            SetComboText(*m_cbTruckRego, QString());
            m_cbTruckRego->setFocus();
            return;
        }
        SetComboText(*m_cbClientName, truck->client);
        cbClientNameChange(truck->client);
        SetComboText(*m_cbProduct, truck->goods);
        // Nobody picks the goods for a driver code: they are priced as if picked.
        if (const std::optional<QString> price = m_lookups.productPrice(truck->goods)) {
            m_ebpricePerTonne->setText(*price);
        }
        // A tare recorded from an indicator's reading ("+0014200") fits the ticket as a number.
        const std::optional<Decimal> tare = NumberFromSetting(truck->tare);
        // A tare that does not read as a number goes into the box as it stands.
        m_ebTare->setText(tare ? FormatNumber(WeightFormat, *tare) : truck->tare);
        m_truckDriver = truck->driver;
    } else if (!Settings.DontPrompttoCreateNewVehicle) {
        // An unknown registration may be created in TfmTrucks; if that dialog is not accepted, the
        // rego box is emptied and the lookup stops, and if it is, the registrations are refilled
        // and the new record read back.
        truck = m_lookups.truck(rego);
        if (!truck &&
            CurrentPresenter().confirm(rego + QStringLiteral(" NOT FOUND - Create New Vehicle?"))) {
            TfmTrucks trucks(m_database, this);
            trucks.setNewVehicleMode(true);
            trucks.setRegistration(rego);
            if (trucks.exec() != QDialog::Accepted) {
                SetComboText(*m_cbTruckRego, QString());
                return;
            }
            SetComboItems(*m_cbTruckRego, m_lookups.registrations());
            SetComboText(*m_cbTruckRego, rego);
            truck = m_lookups.truck(rego);
        }
        // With no record, for instance when creation was declined, client, account and driver are
        // cleared.
        SetComboText(*m_cbClientName, truck ? truck->client : QString());
        m_ebAccount->setText(truck ? truck->account : QString());
        m_truckDriver = truck ? truck->driver : QString();
    } else {
        // The register is not consulted for the client; only the tare of the
        // truck with exactly this registration is used.
        truck = m_lookups.truck(rego);
        m_truckDriver.clear();
    }

    if (DriverCodeEntered) {
        m_weighType = WeighTypes::Complete;
    } else {
        // The selection dialog decides between a new ticket and one of the vehicle's open tickets;
        // if it is not accepted, the vehicle and client are cleared.
        TfmTicketSelection selection(m_store, rego, this);
        if (selection.exec() != QDialog::Accepted) {
            SetComboText(*m_cbTruckRego, QString());
            SetComboText(*m_cbClientName, QString());
            m_ebAccount->clear();
            return;
        }
        m_ticketMode = selection.TicketMode();
        m_weighType = WeighTypes::Complete;
        // Cycle weighing is offered only for a new ticket.
        if (m_ticketMode == NewTicketMode &&
            AskQuestion(rego + QStringLiteral(" - CYCLE WEIGH THIS VEHICLE?"),
                        QStringLiteral("YN"))) {
            m_weighType = WeighTypes::CycleWeigh;
        }
    }

    // The register's tare is used only for a complete weighing of a new ticket that has a stored
    // tare.
    if (m_weighType == WeighTypes::Complete && m_ticketMode == NewTicketMode && truck &&
        !truck->tare.isEmpty()) {
        m_ebTare->setText(FormatNumber(WeightFormat, NumberFromBox(truck->tare)));
    }

    // Completing an open ticket: the single-weigh buttons are hidden, the number comes from the
    // mode, and goods, price, client, memos and direction come from the stored row.
    if (m_ticketMode != NewTicketMode) {
        setSingleWeighButtonsVisible(false);
        const QString number = TicketNoFromMode(m_ticketMode);
        m_ebTicketNo->setText(number);
        const std::optional<TicketRow> row = m_store.find(number);
        if (row) {
            SetComboText(*m_cbProduct, row->value(QStringLiteral("GOODS")));
            m_ebpricePerTonne->setText(row->value(QStringLiteral("PRICEPT")));
            SetComboText(*m_cbClientName, row->value(QStringLiteral("CLIENTNAME")));
            cbClientNameChange(row->value(QStringLiteral("CLIENTNAME")));
            for (int i = 1; i <= 6; ++i) {
                m_meCustom.at(i)->setPlainText(row->value(QStringLiteral("CUSTOM%1").arg(i)));
            }
            setDirection(row->value(QStringLiteral("DIRECTION")));
        }
        // Lets the timer put the live weight into the gross box first.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
        }
        // The heavier weight goes into gross, e.g. a stored first weight of 32000 with 14000 on
        // the scale puts 32000 in gross and the live weight in tare; a first weight of 14000 with
        // 32000 live becomes the tare.
        const Decimal first =
            NumberFromBox(row ? row->value(QStringLiteral("FIRSTWGT")) : QString());
        const Decimal gross = NumberFromBox(m_ebGross->text());
        if (first <= gross) {
            m_ebTare->setText(FormatNumber(WeightFormat, first));
            m_liveToTare = false;
        } else {
            m_liveToTare = true;
            if (m_ckManualWeighing->isChecked()) {
                // The timer does not write in manual weighing, so the weight already in the gross
                // box becomes the tare.
                m_ebTare->setText(m_ebGross->text());
            }
            m_ebGross->setText(FormatNumber(WeightFormat, first));
        }
        // Net is recomputed only when both weights have text.
        if (!m_ebGross->text().isEmpty() && !m_ebTare->text().isEmpty()) {
            recomputeNet();
        }
    }

    m_cbProduct->setFocus();
    if (DriverCodeEntered) {
        // A driver code saves and prints at once without Accept/Print; focus returns to the rego
        // box for the next driver.
        btPrintTicketClick();
        m_cbTruckRego->setFocus();
    }
}

void TfmTicket::setSingleWeighButtonsVisible(bool visible)
{
    // Tare Only, Gross Only and Record Tare are hidden while an open ticket is completed;
    // ClearTicketFields shows them again.
    m_btTareOnly->setVisible(visible);
    m_btGrossOnly->setVisible(visible);
    m_btCycleWeigh->setVisible(visible);
}

void TfmTicket::setDirection(const QString& direction)
{
    // "I" and "O" pick In and Out; anything else, including empty, picks NA, and direction()
    // returns empty for NA.
    if (direction == QLatin1String("I")) {
        m_rbIn->setChecked(true);
    } else if (direction == QLatin1String("O")) {
        m_rbOut->setChecked(true);
    } else {
        m_rbNA->setChecked(true);
    }
}

QString TfmTicket::direction() const
{
    if (m_rbIn->isChecked()) {
        return QStringLiteral("I");
    }
    if (m_rbOut->isChecked()) {
        return QStringLiteral("O");
    }
    return {};
}

void TfmTicket::ebGrossKeyDown()
{
    // An empty gross becomes "0" before focus moves on to the tare.
    if (m_ebGross->text().isEmpty()) {
        m_ebGross->setText(QStringLiteral("0"));
    }
    m_ebTare->setFocus();
}

// Returning true consumes Enter, so the widget and the dialog's default-button handling never see
// it.
bool TfmTicket::eventFilter(QObject* watched, QEvent* event)
{
    if (!isEnter(event)) {
        return QDialog::eventFilter(watched, event);
    }
    if (watched == m_cbTruckRego->lineEdit()) {
        requestLookup();
        return true;
    }
    if (watched == m_ebGross) {
        ebGrossKeyDown();
        return true;
    }
    if (watched == m_ebpricePerTonne) {
        // Enter in the unit price box is always consumed; focus moves to gross only in manual
        // weighing.
        if (m_ckManualWeighing->isChecked()) {
            m_ebGross->setFocus();
        }
        return true;
    }
    // Enter in the product box and in memos 1 to 5 moves to the next memo shown.
    QWidget* next = nullptr;
    if (watched == m_cbProduct->lineEdit()) {
        next = m_meCustom.at(1);
    }
    // Memo 6 is not in this loop, so Enter there reaches the memo itself.
    for (int i = 1; i <= 5; ++i) {
        if (watched == m_meCustom.at(i)) {
            next = m_meCustom.at(i + 1);
        }
    }
    if (next) {
        // If the next memo is hidden, Enter is still consumed and focus stays where it is.
        if (!next->isHidden()) {
            next->setFocus();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmTicket::keyPressEvent(QKeyEvent* event)
{
    // The window closes through "Close" only; Escape and Enter do nothing here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmTicket::showScaleState()
{
    // The warning shows whenever LiveWeightProblem returns any text, given the manual setting and
    // whether the live weight is confirmed.
    m_laScaleState->setVisible(
        !LiveWeightProblem(m_ckManualWeighing->isChecked(), LiveWeightConfirmed()).isEmpty());
}

void TfmTicket::ckManualWeighingClick()
{
    // Switching manual weighing either way zeroes all three weights, so no live reading is kept as
    // a typed weight or the reverse.
    showScaleState();
    m_ebGross->setText(QStringLiteral("0"));
    m_ebTare->setText(QStringLiteral("0"));
    m_ebNet->setText(QStringLiteral("0"));
    if (m_ckManualWeighing->isChecked()) {
        m_ebGross->setFocus();
    } else {
        m_cbTruckRego->setFocus();
    }
}

void TfmTicket::GetNextTicketNo()
{
    // Past 999999 the box stays empty; a save then says the numbers are used up.
    // Right after a save the proposal it read comes first (one read fewer).
    const std::optional<QString> next = std::exchange(m_nextTicketNoFromSave, std::nullopt);
    // std::exchange empties the stored proposal, so it is used once; after a save that found the
    // numbers used up it holds an empty string, and the box shows empty without another read.
    m_ebTicketNo->setText(next ? *next : m_store.nextTicketNo().value_or(QString()));
}

TicketForm TfmTicket::form() const
{
    TicketForm f;
    // A short typed number is expanded to six digits; a text TypedTicketNumber does not recognise
    // is passed as typed.
    f.ticketNo = TypedTicketNumber(m_ebTicketNo->text()).value_or(m_ebTicketNo->text());
    f.dateBox = m_ebDate->text();
    f.timeBox = m_ebTime->text();
    f.rego = m_cbTruckRego->currentText();
    f.client = m_cbClientName->currentText();
    f.account = m_ebAccount->text();
    f.goods = m_cbProduct->currentText();
    f.pricePerUnit = m_ebpricePerTonne->text();
    f.priceBox = m_ebPriceToPay->text();
    f.currencySymbol = Settings.CurrencySymbol;
    f.gross = m_ebGross->text();
    f.tare = m_ebTare->text();
    f.net = m_ebNet->text();
    for (int i = 1; i <= 6; ++i) {
        f.custom.at(i) = m_meCustom.at(i)->toPlainText();
        f.customLabel.at(i) = m_meLabel.at(i)->text();
        f.customShown.at(i) = !m_meCustom.at(i)->isHidden();
    }
    f.direction = direction();
    f.truckDriver = m_truckDriver;
    f.ticketMode = m_ticketMode;
    f.weighType = m_weighType;
    f.contentsOnly = m_contentsOnly;
    f.driverCodeEntered = DriverCodeEntered;
    f.scaleNumber = m_scaleNumber;
    f.manualWeighing = m_ckManualWeighing->isChecked();
    // The live weight is read at the moment the form is built.
    f.liveWeight = LatestWeight();
    f.priceOverridden = m_ckOverridePrice->isChecked();
    // WithModePrices is applied last and may change the price fields according to the pricing
    // mode.
    return WithModePrices(f, Settings);
}

void TfmTicket::btPrintTicketClick()
{
    reported([this] {
        const bool directionChosen =
            m_rbIn->isChecked() || m_rbOut->isChecked() || m_rbNA->isChecked();
        // AcceptProblem runs before recomputeNet and the save; any text it returns is shown and
        // nothing is stored.
        const QString problem = AcceptProblem(form(), m_liveToTare, directionChosen, Settings);
        if (!problem.isEmpty()) {
            ShowMessageBox(problem);
            return;
        }
        recomputeNet();
        // The boxes are cleared only after a successful save, so a refused or failed save keeps
        // them for another try.
        if (SaveTicket()) {
            ClearTicketFields();
        }
    });
    // Re-enabled on every path, including when an exception was shown by reported.
    m_btPrintTicket->setEnabled(true);
    m_btPrintTicket->update();
}

bool TfmTicket::SaveTicket()
{
    // A weight the scale has stopped confirming may not be the truck on it now.
    const QString stale = LiveWeightProblem(m_ckManualWeighing->isChecked(), LiveWeightConfirmed());
    if (!stale.isEmpty()) {
        showScaleState();
        ShowMessageBox(stale);
        return false;
    }
    // form() is rebuilt for each check and again before the save, so the saved form carries the
    // contents-only answer given below.
    if (const QString problem = TicketFormProblem(form()); !problem.isEmpty()) {
        ShowMessageBox(problem);
        return false;
    }
    if (const QString problem = SaveProblem(form(), m_liveToTare, Settings); !problem.isEmpty()) {
        ShowMessageBox(problem);
        return false;
    }
    // Every weigh type except Tare Only and Gross Only asks the question; a driver-code weighing
    // answers yes without asking.
    if (m_weighType != WeighTypes::TareOnly && m_weighType != WeighTypes::GrossOnly) {
        m_contentsOnly = DriverCodeEntered ||
                         AskQuestion(QStringLiteral("CONTENTS ONLY?"), QStringLiteral("YN"));
    }
    const TicketForm ticket = form();
    // Held until the ticket is stored, so its events name whoever allowed it.
    std::vector<std::unique_ptr<AccessGrant>> grants;
    for (const auto& [needed, action] :
         {std::pair{ticket.manualWeighing, GuardedAction::ManualWeighing},
          std::pair{ticket.priceOverridden, GuardedAction::OverridePrice}}) {
        if (!needed) {
            continue;
        }
        // A null grant means access was refused; the save stops and the grants already taken are
        // released.
        grants.push_back(RequestAccess(action, this));
        if (!grants.back()) {
            return false;
        }
    }
    const bool printed = IsPrintedWeighing(ticket.weighType);
    // Only printed weighings disable the buttons, because only they wait on the printer.
    if (printed) {
        setButtonsEnabled(false);
    }
    SaveOutcome outcome;
    try {
        // TicketStore runs the write, the stock change and the print as one transaction and calls
        // the printer inside it.
        outcome = m_store.save(ticket, Settings.StockLevelControl,
                               [this](const TicketPrintout& printout) { m_printer(printout); });
    } catch (const std::exception& error) {
        // Nothing was stored (or, after a failed commit, the operator is told
        // so); the buttons come back so the ticket can be tried again.
        setButtonsEnabled(true);
        showFailure(error);
        return false;
    }
    setButtonsEnabled(true);
    if (printed) {
        resetPriceBoxes();
    }
    m_liveToTare = false;
    // A price typed over is for that ticket only.
    m_ckOverridePrice->setChecked(false);
    // The next number read during the save is kept for the next GetNextTicketNo, so
    // ClearTicketFields needs no second read.
    m_nextTicketNoFromSave = outcome.nextTicketNo.value_or(QString());
    // Emitted only after a stored save, with the number actually used, which may differ from the
    // typed one.
    emit ticketSaved(outcome.ticketNo, ticket.scaleNumber);
    // numberTaken is non-empty only when another ticket took the typed number first and this
    // ticket was stored under the next free one.
    if (!outcome.numberTaken.isEmpty()) {
        ShowMessageBox(QStringLiteral("Ticket number %1 was already in use.\n"
                                      "This ticket was stored and printed as number %2.")
                           .arg(outcome.numberTaken, outcome.ticketNo));
    }
    return true;
}

std::array<QPushButton*, 9> TfmTicket::sideButtons() const
{
    return {m_xpButton1,       m_btPrintTicket,  m_btTareOnly, m_btGrossOnly, m_btCycleWeigh,
            m_btReprintTicket, m_btCancelTicket, m_btClear,    m_btExit};
}

void TfmTicket::setButtonsEnabled(bool enabled)
{
    // Show Active Vehicles is not in this list, so it stays enabled during a print.
    for (QPushButton* button : {m_btPrintTicket, m_btTareOnly, m_btGrossOnly, m_btCycleWeigh,
                                m_btExit, m_btReprintTicket, m_btClear, m_btCancelTicket}) {
        button->setEnabled(enabled);
    }
    if (!enabled) {
        // The disabled buttons are drawn before the print job takes its time.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TfmTicket::resetPriceBoxes()
{
    m_ebpricePerTonne->clear();
    // Priced per unit, the next ticket starts without a price, so the check for
    // one sees whether it got one.
    m_ebPriceToPay->setText(Settings.PricingMode == QLatin1String("PricePerTonne")
                                ? Settings.CurrencySymbol + QStringLiteral("0.00")
                                : pricePerTicketText());
}

void TfmTicket::print(const TicketPrintout& printout)
{
    // Used for reprints; the buttons come back on a failure too, and the exception is rethrown for
    // reported to show.
    setButtonsEnabled(false);
    try {
        m_printer(printout);
    } catch (...) {
        setButtonsEnabled(true);
        throw;
    }
    setButtonsEnabled(true);
    resetPriceBoxes();
}

void TfmTicket::btTareOnlyClick()
{
    // SaveTicket reads the weigh type through form(), so it is set before the call.
    m_weighType = WeighTypes::TareOnly;
    reported([this] {
        if (SaveTicket()) {
            ClearTicketFields();
        }
    });
}

void TfmTicket::btGrossOnlyClick()
{
    m_weighType = WeighTypes::GrossOnly;
    reported([this] {
        if (SaveTicket()) {
            ClearTicketFields();
        }
    });
}

void TfmTicket::btReprintTicketClick()
{
    reported([this] {
        // Taken from form() so a short typed number is expanded the same way as for a save.
        const QString number = form().ticketNo;
        const std::optional<TicketRow> row = m_store.find(number);
        if (!row) {
            ShowMessageBox(
                QStringLiteral("There is no ticket number %1.\nNothing was printed.").arg(number));
            // An unknown number is replaced by the next free number.
            GetNextTicketNo();
            return;
        }
        // An open ticket has only its first weight: printed, it would read as a
        // complete weighing with no tare.
        if (row->value(QStringLiteral("STATUS")) == QLatin1String("I")) {
            ShowMessageBox(QStringLiteral("Ticket %1 is open: %2 has had its first weighing only.\n"
                                          "It is printed when its second weight is taken.")
                               .arg(number, row->value(QStringLiteral("REGO"))));
            return;
        }
        // The stored values are written into the window first, since the printout is built from
        // the row together with form().
        m_weighType = row->value(QStringLiteral("TYPE"));
        m_ebpricePerTonne->setText(row->value(QStringLiteral("PRICEPT")));
        m_ebPriceToPay->setText(row->value(QStringLiteral("PRICETOPAY")));
        m_ebDate->setText(DateBoxFromColumn(row->value(QStringLiteral("DATE"))));
        SetComboText(*m_cbClientName, row->value(QStringLiteral("CLIENTNAME")));
        m_ebAccount->setText(row->value(QStringLiteral("ACCOUNT")));
        for (int i = 1; i <= 6; ++i) {
            // Hidden memos are left alone.
            if (!m_meCustom.at(i)->isHidden()) {
                m_meCustom.at(i)->setPlainText(row->value(QStringLiteral("CUSTOM%1").arg(i)));
            }
        }
        print(TicketStore::ReprintOf(*row, form()));
        // Recorded only after the print returns; a print that throws records no reprint.
        m_store.recordReprint(*row);
        ClearTicketFields();
        GetNextTicketNo();
    });
}

void TfmTicket::btCancelTicketClick()
{
    reported([this] {
        const QString number = form().ticketNo;
        // Access is asked before the confirmation and is released at the end of the lambda.
        const std::unique_ptr<AccessGrant> grant = RequestAccess(GuardedAction::CancelTicket, this);
        if (!grant) {
            return;
        }
        if (CurrentPresenter().confirm(QStringLiteral("DELETE TICKET NO: ") + number +
                                       QStringLiteral(" ?"))) {
            // The number is read back afresh whether or not a row was deleted; cancel's result is
            // not checked.
            m_store.cancel(number);
        }
        GetNextTicketNo();
    });
}

void TfmTicket::btCycleWeighClick()
{
    reported([this] {
        const QString rego = m_cbTruckRego->currentText();
        // The weight in the gross box, live or typed, is what is recorded as the vehicle's tare.
        const QString tare = m_ebGross->text();
        if (!m_lookups.recordTare(rego, tare)) {
            ShowMessageBox(QStringLiteral("No vehicle with the registration \"%1\" is in the "
                                          "register.\nThe tare was not recorded.")
                               .arg(rego));
            return;
        }
        ShowMessageBox(
            QStringLiteral("Tare %1 %2 recorded for %3.").arg(tare, Settings.Units, rego));
    });
}

void TfmTicket::AddProductInfo()
{
    const QString name = m_cbProduct->currentText();
    // A product name the register accepts is appended to the list; ClearTicketFields calls this
    // before emptying the product box, so a newly typed product stays available.
    if (m_lookups.addProduct(name)) {
        m_cbProduct->addItem(name);
    }
}

void TfmTicket::ClearTicketFields()
{
    m_liveToTare = false;
    // A cleared window holds no vehicle, so it names no driver.
    m_truckDriver.clear();
    SetComboText(*m_cbTruckRego, QString());
    SetComboText(*m_cbClientName, QString());
    m_ebAccount->clear();
    m_ebGross->setText(QStringLiteral("0"));
    m_ebTare->setText(QStringLiteral("0"));
    m_ebNet->setText(QStringLiteral("0"));
    for (int i = 1; i <= 6; ++i) {
        m_meCustom.at(i)->clear();
    }
    AddProductInfo();
    SetComboText(*m_cbProduct, QString());
    m_ckManualWeighing->setChecked(false);
    // After a save this shows the number the save proposed, otherwise it reads the next free
    // number.
    GetNextTicketNo();
    setSingleWeighButtonsVisible(true);
    m_cbTruckRego->setFocus();
    // NA is checked again so a direction is always chosen for the next ticket.
    m_rbNA->setChecked(true);
}

void TfmTicket::btClearClick()
{
    reported([this] { ClearTicketFields(); });
    m_cbTruckRego->setFocus();
}

void TfmTicket::xpButton1Click()
{
    TfmCurrentVehicles vehicles(m_database, this);
    // Coming back from the list keeps this window's boxes and lists.
    connect(&vehicles, &TfmCurrentVehicles::activated, this, [this] { setSkipNextActivate(true); });
    // A vehicle chosen in the list is looked up in this window while the list is still open.
    connect(&vehicles, &TfmCurrentVehicles::vehicleChosen, this, &TfmTicket::chooseVehicle);
    vehicles.exec();
}

void TfmTicket::btExitClick()
{
    // QDialog closes by rejecting, which passes through done below.
    close();
}

void TfmTicket::FormClose()
{
    // The timer is stopped first so no live weight is written while the window closes; a scanner
    // port, if present, is closed through reported.
    m_Timer1->stop();
    if (m_scannerPort) {
        reported([this] { m_scannerPort->Close(); });
    }
}

void TfmTicket::done(int result)
{
    // Accept, reject and close all end in done, so FormClose runs on every way the dialog ends.
    FormClose();
    QDialog::done(result);
}

} // namespace kv
