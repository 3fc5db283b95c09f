/*
 * Builds the frameless start-up window: a fixed-size blue-grey panel with a column of centred,
 * named labels. Three of these labels are kept in members, so their text and font can be read or
 * changed later through the accessors. The window is centred on the primary screen when one
 * exists.
 */
#include "splash_window.h"

#include "ui/colors.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setFixedSize(328, 219);
    setCursor(Qt::WaitCursor);
    // Without filling its background the widget would not paint the Window colour set in the
    // palette below.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, WindowBlueGrey());
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    // Each label is owned by the window and added to the one vertical layout in creation order, so
    // the order of the calls below is the order on screen.
    auto addLabel = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return label;
    };
    m_title = addLabel(QStringLiteral("laTitle"), QStringLiteral("Kelvamoran"));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_message =
        addLabel(QStringLiteral("laMessage"), QStringLiteral("Weighbridge and Waste Management"));
    QFont messageFont(QStringLiteral("Arial"));
    messageFont.setPointSize(12);
    m_message->setFont(messageFont);
    m_version = addLabel(QStringLiteral("laVersion"), QStringLiteral("Version 6.03"));
    addLabel(QStringLiteral("laCopyright"), QStringLiteral("(c) Kelvamoran Software"));
    addLabel(QStringLiteral("laAddress"), QStringLiteral("PO Box 100, Kelvamoran Park"));
    addLabel(QStringLiteral("laPhone"), QStringLiteral("Telephone: see your installer"));
    addLabel(QStringLiteral("laBusinessNo"), QStringLiteral("Business No: not registered"));
    addLabel(QStringLiteral("laWeb"), QStringLiteral("kelvamoran.invalid"));

    // With no primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

} // namespace kv
