/*
 * Shows a screen report job in a modal dialog. DisplayInfo stores each text in the label list and
 * widens the window when a text passes its right edge, and a canvas inside a scroll area is sized
 * to the labels' extent and paints them. The window keeps keyboard focus so that the arrow, page,
 * Home and End keys scroll it. The wheel scrolls by pages through an event filter, and a double
 * click anywhere except on the scroll bar closes the window. Optional save buttons run the
 * callbacks given through setSaveActions.
 */
#include "report_form.h"

#include "report_canvas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kv {

namespace {

QColor cream()
{
    return QColor(255, 251, 240);
}

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

} // namespace

// m_labelMetrics is built from m_labelFont in this list, so m_labelFont must stay declared before
// it in the class.
TfmReportForm::TfmReportForm(QWidget* parent)
    : QDialog(parent), m_labelFont(labelFont()), m_labelMetrics(m_labelFont, this)
{
    setObjectName(QStringLiteral("fmReportForm"));
    setWindowTitle(QStringLiteral("Onscreen Report"));
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, cream());
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // Without this the cream Window colour is not painted behind the dialog.
    setAutoFillBackground(true);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus); // the window takes the keys itself
    // The canvas keeps the size fitCanvas gives it instead of being stretched to the viewport, so
    // the scroll range follows the labels' extent.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->viewport()->setAutoFillBackground(true);
    // The viewport, the scroll bar and the canvas are all filtered, so eventFilter handles wheel
    // turns and double clicks whichever of them is under the mouse.
    m_scrollArea->viewport()->installEventFilter(this);
    m_scrollArea->verticalScrollBar()->installEventFilter(this);
    m_scrollArea->verticalScrollBar()->setSingleStep(ScrollIncrement);

    m_canvas = new ReportCanvas(m_labels, m_labelFont, m_scrollArea);
    // The canvas starts at zero size and grows to the labels' extent when the window is shown, or
    // when a text is added while it is visible.
    m_canvas->resize(0, 0);
    m_canvas->installEventFilter(this);
    m_scrollArea->setWidget(m_canvas);

    // The window keeps the keys for scrolling: the buttons take no focus.
    m_saveBar = new QWidget(this);
    m_saveBar->setObjectName(QStringLiteral("saveBar"));
    m_btSaveCsv = new QPushButton(QStringLiteral("Save as CSV"), m_saveBar);
    m_btSaveCsv->setObjectName(QStringLiteral("btSaveCsv"));
    m_btSavePdf = new QPushButton(QStringLiteral("Save as PDF"), m_saveBar);
    m_btSavePdf->setObjectName(QStringLiteral("btSavePdf"));
    auto* buttons = new QHBoxLayout(m_saveBar);
    buttons->setContentsMargins(4, 4, 4, 0);
    for (QPushButton* button : {m_btSaveCsv, m_btSavePdf}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_saveBar->hide();
    // A click does nothing while no action is set for the button; setSaveActions also hides that
    // button.
    connect(m_btSaveCsv, &QPushButton::clicked, this, [this] {
        if (m_saveCsv) {
            m_saveCsv();
        }
    });
    connect(m_btSavePdf, &QPushButton::clicked, this, [this] {
        if (m_savePdf) {
            m_savePdf();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_saveBar);
    layout->addWidget(m_scrollArea);

    resize(750, 750);
}

void TfmReportForm::DisplayInfo(int x, int y, const QColor& colour, const QString& text,
                                const QString& alignment)
{
    // add places the text and returns the width the window needs. For example, at width 750 a text
    // at x 700 that is 80 wide ends at 780, which is past 750, so the window is resized to 790.
    const int needed =
        m_labels.add(x, y, colour, text, alignment, m_labelMetrics.horizontalAdvance(text),
                     m_labelMetrics.height(), width());
    if (needed != width()) {
        resize(needed, height());
    }
    // While the window is hidden only the labels are stored; showEvent sizes the canvas once
    // before the window appears.
    if (isVisible()) {
        fitCanvas();
    }
}

void TfmReportForm::setSaveActions(std::function<void()> saveCsv, std::function<void()> savePdf)
{
    m_saveCsv = std::move(saveCsv);
    m_savePdf = std::move(savePdf);
    // A null action hides its button, and the whole bar is hidden when neither action is given, so
    // no empty row appears above the report.
    m_btSaveCsv->setVisible(static_cast<bool>(m_saveCsv));
    m_btSavePdf->setVisible(static_cast<bool>(m_savePdf));
    m_saveBar->setVisible(m_saveCsv || m_savePdf);
}

int TfmReportForm::fontPixelsPerInch() const
{
    return logicalDpiY();
}

void TfmReportForm::showModal()
{
    // Blocks until the dialog is closed, for example by a double click.
    exec();
}

void TfmReportForm::fitCanvas()
{
    m_canvas->resize(m_labels.extent());
    m_canvas->update();
}

void TfmReportForm::showEvent(QShowEvent* event)
{
    fitCanvas();
    QDialog::showEvent(event);
}

void TfmReportForm::changeEvent(QEvent* event)
{
    // Each time the window becomes active it is moved 10 pixels in from its screen's top-left
    // corner, or from (0,0) when it has no screen.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const QPoint screenOrigin = screen() ? screen()->geometry().topLeft() : QPoint();
        move(screenOrigin + QPoint(10, 10));
    }
    QDialog::changeEvent(event);
}

void TfmReportForm::scroll(QAbstractSlider::SliderAction action)
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // The scroll area resets the step when it lays out; a line is always the increment.
    bar->setSingleStep(ScrollIncrement);
    bar->triggerAction(action);
}

void TfmReportForm::keyPressEvent(QKeyEvent* event)
{
    // Up and Down move one ScrollIncrement, PageUp and PageDown one page of the bar, and Home and
    // End go to the ends; any other key goes to QDialog.
    switch (event->key()) {
    case Qt::Key_Down:
        scroll(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        scroll(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_PageDown:
        scroll(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_PageUp:
        scroll(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_Home:
        scroll(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        scroll(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TfmReportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // Only the vertical turn counts: a negative delta scrolls a page forward, a positive one a
        // page back, and zero scrolls nothing. The event is consumed in every case, so the scroll
        // area never does its own wheel scrolling.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta < 0) {
            scroll(QAbstractSlider::SliderPageStepAdd);
        } else if (delta > 0) {
            scroll(QAbstractSlider::SliderPageStepSub);
        }
        return true;
    }
    // A double click on the scroll bar is left to the bar, so clicking quickly on it does not
    // close the report.
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched != m_scrollArea->verticalScrollBar()) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
