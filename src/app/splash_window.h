#pragma once

#include <QWidget>

class QLabel;

namespace kv {

// The borderless window shown while the program starts.
class SplashWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* versionLabel() const { return m_version; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace kv
