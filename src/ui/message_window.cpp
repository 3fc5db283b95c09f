/*
 * Shows the shared MessageWindowState text as up to three centred lines on a gradient, with one or
 * two buttons chosen by the two mode characters, and writes the operator's button choice back to
 * MessageWindowState::answer. The constructor builds every control once at fixed places. showEvent
 * runs layoutForMessage on each showing, which sizes, places and captions everything from the
 * state, so callers must set message and mode before exec. resizeEvent keeps the gradient covering
 * the whole window.
 */
#include "message_window.h"

#include "core/message_text.h"
#include "core/rounding.h"
#include "core/text_helpers.h"
#include "gradient_panel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kv {

namespace {

// The dialog, its labels and its buttons all use this font, so the label metrics that fitToText
// reads match what is drawn.
QFont messageFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    return font;
}

// Far wider than any screen; measuring megabytes of text would stall the program.
constexpr qsizetype LongestMeasuredLine = 1000;
// The window's width beyond its widest line.
constexpr int SideSpace = 25;

// A line wider than maxWidth is cut with "…", so the window and its buttons stay on the screen.
void fitToText(QLabel* label, int maxWidth)
{
    const QFontMetrics metrics = label->fontMetrics();
    // ElideValue with LongestMeasuredLine bounds the text before horizontalAdvance measures it.
    QString text = ElideValue(label->text(), LongestMeasuredLine);
    if (metrics.horizontalAdvance(text) > maxWidth) {
        text = metrics.elidedText(text, Qt::ElideRight, maxWidth);
    }
    label->setText(text);
    // The label gets one line of height and at most maxWidth of width. An empty text gives width
    // 0, which leaves the window at its 160 minimum.
    label->resize(std::min(metrics.horizontalAdvance(text), maxWidth), metrics.height());
}

int widestLine()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen a 1024-wide screen is assumed: max(160, 1024 - 50) - 25 = 949. A
    // window one widest line plus SideSpace wide is then 974, which leaves 50 pixels to spare. A
    // 150-wide screen gives max(160, 100) - 25 = 135.
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // Room for the window frame on both sides.
    return std::max(160, screenWidth - 2 * SideSpace) - SideSpace;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default system
// buttons, so the operator must close the window with OK or Cancel.
TfmErrorMess::TfmErrorMess(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmErrorMess"));
    setWindowTitle(QStringLiteral("Error"));
    setModal(true);
    setFont(messageFont());
    resize(174, 130);

    m_gradientPanel = new TgradientPanel(this);
    m_gradientPanel->setObjectName(QStringLiteral("gradientPanel1"));
    m_gradientPanel->setBeginColor(QColor(0x87, 0xCE, 0xEB)); // sky blue
    m_gradientPanel->setEndColor(Qt::white);
    // This sets the first size only; resizeEvent keeps the panel matching the window after that.
    m_gradientPanel->setGeometry(rect());

    m_laMessage = makeLabel(QStringLiteral("laMessage"), 2, 7);
    m_laMessage2 = makeLabel(QStringLiteral("laMessage2"), 8, 27);
    m_laMessage3 = makeLabel(QStringLiteral("laMessage3"), 6, 29);
    m_btOK = makeButton(QStringLiteral("btOK"), QStringLiteral("OK"), QRect(21, 68, 63, 53));
    m_btCancel =
        makeButton(QStringLiteral("btCancel"), QStringLiteral("Cancel"), QRect(95, 68, 61, 53));

    // Only this handler and the Cancel handler write answer. The caller reads it after exec
    // returns, because the window's own state ends with the window.
    connect(m_btOK, &QPushButton::clicked, this, [this] {
        MessageWindowState::answer = true;
        accept();
    });
    connect(m_btCancel, &QPushButton::clicked, this, [this] {
        MessageWindowState::answer = false;
        reject();
    });
}

QLabel* TfmErrorMess::makeLabel(const QString& name, int left, int top)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFont(messageFont());
    label->setAlignment(Qt::AlignCenter);
    // The translucent background lets the gradient show through behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(left, top);
    return label;
}

QPushButton* TfmErrorMess::makeButton(const QString& name, const QString& caption, QRect geometry)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFont(messageFont());
    button->setGeometry(geometry);
    return button;
}

void TfmErrorMess::layoutForMessage()
{
    const QString& message = MessageWindowState::message;
    const QString& mode = MessageWindowState::mode;
    const QChar lineFeed(10);

    // Fields 1, 2 and 3 of the message, split at line feeds as ExtractField takes them, fill the
    // three labels, and no later field is read.
    m_laMessage->setText(ExtractField(message, 1, lineFeed));
    m_laMessage2->setText(ExtractField(message, 2, lineFeed));
    m_laMessage3->setText(ExtractField(message, 3, lineFeed));
    const int maxWidth = widestLine();
    // An earlier activation may have hidden labels, so all three are shown here before the
    // branches below hide the unused ones.
    for (QLabel* label : {m_laMessage, m_laMessage2, m_laMessage3}) {
        fitToText(label, maxWidth);
        label->show();
    }

    // The lines are 20 pixels apart and centred on y 26. One line sits at 26, two lines at 16 and
    // 36, and three lines at 6, 26 and 46.
    const bool line2 = !m_laMessage2->text().isEmpty();
    const bool line3 = !m_laMessage3->text().isEmpty();
    if (line2 && line3) {
        m_laMessage->move(m_laMessage->x(), 6);
        m_laMessage2->move(m_laMessage2->x(), 26);
        m_laMessage3->move(m_laMessage3->x(), 46);
    } else if (line2) {
        m_laMessage->move(m_laMessage->x(), 16);
        m_laMessage2->move(m_laMessage2->x(), 36);
        m_laMessage3->hide();
    } else if (!line3) {
        m_laMessage->move(m_laMessage->x(), 26);
        m_laMessage2->hide();
        m_laMessage3->hide();
    } else {
        m_laMessage->move(m_laMessage->x(), 7);
        m_laMessage2->move(m_laMessage2->x(), 27);
        m_laMessage3->move(m_laMessage3->x(), 29);
    }

    // The window is the widest label plus SideSpace, with a minimum of 160. A 300-wide label gives
    // 325, and a 100-wide label gives 125, which is raised to 160.
    int width = m_laMessage->width();
    width = std::max(width, m_laMessage2->width());
    width = std::max(width, m_laMessage3->width());
    width += SideSpace;
    if (width < 160) {
        width = 160;
    }
    resize(width, height());

    for (QLabel* label : {m_laMessage, m_laMessage2, m_laMessage3}) {
        // Each label is centred two pixels left of the middle. With width 160, a 100-wide label
        // goes to x = 80 - 50 - 2 = 28.
        label->move(RoundHalfEven(width / 2.0 - label->width() / 2.0 - 2), label->y());
    }

    // The title is reset on every activation. It goes back to "Error" below only when the first
    // mode character is blank.
    setWindowTitle(QStringLiteral("Information"));

    // A missing character counts as a blank, so an empty or one-character mode gives a single
    // button.
    const QChar first = mode.size() > 0 ? mode.at(0) : QLatin1Char(' ');
    const QChar second = mode.size() > 1 ? mode.at(1) : QLatin1Char(' ');
    const QChar blank(' ');
    // Two buttons sit around the centre. OK ends 10 pixels left of the middle and Cancel starts 5
    // pixels right of it. With width 160 and OK 63 wide, OK goes to x 7 and Cancel to x 85. A lone
    // OK goes to (161 - 63) / 2 - 2 = 47 in a 161-wide window.
    if (first != blank && second != blank) {
        m_btCancel->show();
        m_btOK->move(RoundHalfEven(width / 2.0 - 10 - m_btOK->width()), m_btOK->y());
        m_btCancel->move(RoundHalfEven(width / 2.0 + 5), m_btCancel->y());
    } else {
        if (first == blank) {
            setWindowTitle(QStringLiteral("Error"));
        }
        m_btCancel->hide();
        m_btOK->move(RoundHalfEven((width - m_btOK->width()) / 2.0) - 2, m_btOK->y());
    }

    // Any other character leaves the caption as the constructor or an earlier activation set it.
    if (first == QLatin1Char('Y')) {
        m_btOK->setText(QStringLiteral("Yes"));
    } else if (first == QLatin1Char('O')) {
        m_btOK->setText(QStringLiteral("OK"));
    }
    if (second == QLatin1Char('N')) {
        m_btCancel->setText(QStringLiteral("No"));
    } else if (second == QLatin1Char('C')) {
        m_btCancel->setText(QStringLiteral("Cancel"));
    }

    // The window is centred with the width computed here. Without a primary screen it stays where
    // it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width / 2, height() / 2));
    }
}

void TfmErrorMess::showEvent(QShowEvent* event)
{
    // The layout comes before the base handler, so the window is sized and placed from the current
    // state before it appears.
    layoutForMessage();
    QDialog::showEvent(event);
}

void TfmErrorMess::resizeEvent(QResizeEvent* event)
{
    m_gradientPanel->setGeometry(rect());
    QDialog::resizeEvent(event);
}

} // namespace kv
