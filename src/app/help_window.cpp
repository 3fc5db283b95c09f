/*
 * Finds and shows the help page. The path is the folder followed by the application's name and "
 * Help.html", searched in the start, program and installed data folders in that order. The page is
 * shown in a maximised dialog whose buttons step through the browser's own history. The file is
 * loaded only when the dialog is shown, and a missing or unreadable file gives an explanatory page
 * in its place.
 */
#include "help_window.h"

#include "core/shared_state.h"
#include "core/version.h"
#include "ui/screen_scale.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

QString HelpFilePath(const QString& startDirectory, const QString& applicationTitle)
{
    // The folder is joined as given, so it must end with a separator: "/opt/" and "App" give
    // "/opt/App Help.html".
    return startDirectory + applicationTitle + QStringLiteral(" Help.html");
}

QStringList HelpFolders(const QString& startDirectory, const QString& programFolder)
{
    const QDir program(programFolder);
    // The start folder is used as given; the data folder is found from the program folder, e.g.
    // /usr/bin gives /usr/share/kelvamoran/ once cleanPath removes the "..".
    return {startDirectory, program.absolutePath() + QLatin1Char('/'),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/kelvamoran"))) +
                QLatin1Char('/')};
}

QString FindHelpFile(const QString& startDirectory, const QString& programFolder,
                     const QString& applicationTitle)
{
    for (const QString& folder : HelpFolders(startDirectory, programFolder)) {
        const QString path = HelpFilePath(folder, applicationTitle);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    // Falls back to the start folder's path even though no file is there, so the caller always has
    // a path to name.
    return HelpFilePath(startDirectory, applicationTitle);
}

QString CurrentHelpFile()
{
    return FindHelpFile(StartDirectory, QCoreApplication::applicationDirPath(),
                        QApplication::applicationName());
}

void ReportMissingHelpFile()
{
    const QString path = CurrentHelpFile();
    if (!QFileInfo(path).isFile()) {
        // Skips the start folder, whose path is already the one printed, and lists the other two
        // folders searched.
        QStringList others =
            HelpFolders(StartDirectory, QCoreApplication::applicationDirPath()).mid(1);
        QTextStream(stderr) << "Help file not found: " << path << " (nor in "
                            << others.join(QStringLiteral(" or ")) << ")\n";
    }
}

TfmHelp::TfmHelp(QString helpFile, QWidget* parent)
    : QDialog(parent), m_helpFile(std::move(helpFile))
{
    setObjectName(QStringLiteral("fmHelp"));
    // The version tells which program the page describes.
    setWindowTitle(QStringLiteral("Help - Kelvamoran %1").arg(ProgramVersion()));
    setWindowState(Qt::WindowMaximized);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    // Links are opened inside this browser instead of in an outside program, so the Back and
    // Forward buttons can return from them.
    m_browser->setOpenExternalLinks(false);

    auto* back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("btBack"));
    auto* forward = new QPushButton(QStringLiteral("Forward"), this);
    forward->setObjectName(QStringLiteral("btForward"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btClose"));
    // The browser ignores a step past either end of its history.
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    ScaleFormToScreen(*this);
}

void TfmHelp::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moves to the top-left corner of the usable screen area; without a screen the position
        // stays as it is.
        move(screen->availableGeometry().topLeft());
    }
    // Loaded here and not in the constructor, so the file is read afresh each time the dialog is
    // shown.
    showHelpFile();
    QDialog::showEvent(event);
}

void TfmHelp::showHelpFile()
{
    const QFileInfo file(m_helpFile);
    // An unreadable file is treated like a missing one.
    if (file.isFile() && file.isReadable()) {
        m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        return;
    }
    // The path is HTML-escaped because it is placed inside the markup.
    m_browser->setHtml(QStringLiteral("<h1>Help file not found</h1>"
                                      "<p>The help file <b>%1</b> was not found. "
                                      "Put it in the folder the program starts in, or "
                                      "install the program's package.</p>")
                           .arg(m_helpFile.toHtmlEscaped()));
}

} // namespace kv
