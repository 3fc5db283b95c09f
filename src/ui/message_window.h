#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv {

class TgradientPanel;

// The texts that carry a call into the message window and its answer back.
// They keep their last values between calls.
struct MessageWindowState
{
    static inline QString message;
    static inline QString mode = QStringLiteral("  ");
    static inline bool answer = false;
};

// The program's message window: up to three centred lines on a gradient and
// one or two large buttons chosen by the two mode characters.
class TfmErrorMess final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmErrorMess(QWidget* parent = nullptr);

    // Places labels and buttons for the current message and mode; runs on every activation.
    void layoutForMessage();

    QLabel* laMessage() const { return m_laMessage; }
    QLabel* laMessage2() const { return m_laMessage2; }
    QLabel* laMessage3() const { return m_laMessage3; }
    QPushButton* btOK() const { return m_btOK; }
    QPushButton* btCancel() const { return m_btCancel; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* makeLabel(const QString& name, int left, int top);
    QPushButton* makeButton(const QString& name, const QString& caption, QRect geometry);

    TgradientPanel* m_gradientPanel = nullptr;
    QLabel* m_laMessage = nullptr;
    QLabel* m_laMessage2 = nullptr;
    QLabel* m_laMessage3 = nullptr;
    QPushButton* m_btOK = nullptr;
    QPushButton* m_btCancel = nullptr;
};

} // namespace kv
