/*
 * Builds the diagnostics dialog and ties it to a ScaleInput. The input's diagnosticLine and
 * latestWeightShown signals feed the list and the weight label. Show and hide events switch the
 * input's diagnostics on and off, so lines are produced only while the window is visible. The
 * latest dialog constructed is kept in a function-local static, which ScaleDiagnosticsWindow
 * returns; the destructor clears it only if it still points at that dialog.
 */
#include "scale_diagnostics_window.h"

#include "scale_models.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Returns a reference so that the constructor and destructor can write the one shared pointer.
ScaleDiagnosticsDialog*& instance()
{
    static ScaleDiagnosticsDialog* window = nullptr;
    return window;
}
} // namespace

ScaleDiagnosticsDialog* ScaleDiagnosticsWindow()
{
    return instance();
}

ScaleDiagnosticsDialog::ScaleDiagnosticsDialog(ScaleInput& scaleInput, QWidget* parent)
    : QDialog(parent), m_scaleInput(scaleInput), m_scaleModelList(ScaleModelList())
{
    setObjectName(QStringLiteral("fmUDF"));
    setWindowTitle(QStringLiteral("Scale Diagnostics"));
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    auto* weightRow = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Latest Weight:  "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_laLatestWeight = new QLabel(this);
    m_laLatestWeight->setObjectName(QStringLiteral("laLatestWeight"));
    QFont large = m_laLatestWeight->font();
    large.setPixelSize(19);
    m_laLatestWeight->setFont(large);
    weightRow->addWidget(label1);
    weightRow->addWidget(m_laLatestWeight, 1);
    layout->addLayout(weightRow);

    m_lbData = new QListWidget(this);
    m_lbData->setObjectName(QStringLiteral("lbData"));
    m_lbData->setUniformItemSizes(true);
    layout->addWidget(m_lbData, 1);

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("Button1"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(clear, &QPushButton::clicked, this, &ScaleDiagnosticsDialog::Button1Click);
    connect(close, &QPushButton::clicked, this, &ScaleDiagnosticsDialog::Button2Click);
    // These connections have the dialog as context and are removed when it is destroyed, so the
    // input, which outlives the window, never calls into a deleted dialog.
    connect(&m_scaleInput, &ScaleInput::diagnosticLine, this, &ScaleDiagnosticsDialog::addLine);
    connect(&m_scaleInput, &ScaleInput::latestWeightShown, this,
            &ScaleDiagnosticsDialog::showLatestWeight);
    // A second dialog replaces the first as the program's diagnostics window.
    instance() = this;
}

ScaleDiagnosticsDialog::~ScaleDiagnosticsDialog()
{
    // The poll outlives the window: it stops producing lines for it.
    m_scaleInput.setDiagnosticsVisible(false);
    if (instance() == this) {
        instance() = nullptr;
    }
}

void ScaleDiagnosticsDialog::showEvent(QShowEvent* event)
{
    m_scaleInput.setDiagnosticsVisible(true);
    QDialog::showEvent(event);
}

void ScaleDiagnosticsDialog::hideEvent(QHideEvent* event)
{
    m_scaleInput.setDiagnosticsVisible(false);
    QDialog::hideEvent(event);
}

void ScaleDiagnosticsDialog::addLine(const QString& line)
{
    // About 30 lines a second while shown: the oldest go, so a window left open
    // all day does not eat the workstation's memory.
    while (m_lbData->count() >= MostLines) {
        delete m_lbData->takeItem(0);
    }
    m_lbData->addItem(DiagnosticDisplayText(line));
    // Keeps the newest line in view.
    m_lbData->scrollToBottom();
}

void ScaleDiagnosticsDialog::showLatestWeight(const QString& weight)
{
    m_laLatestWeight->setText(weight);
}

void ScaleDiagnosticsDialog::Button1Click()
{
    // Only the list is emptied; the label keeps the last weight.
    m_lbData->clear();
}

void ScaleDiagnosticsDialog::Button2Click()
{
    // close() only hides the dialog, since no delete-on-close attribute is set here, so hideEvent
    // stops the lines and the dialog stays registered.
    close();
}

} // namespace kv
