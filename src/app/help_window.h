#pragma once

#include <QDialog>

class QTextBrowser;

namespace kv {

// Shows the program's help file in a browser with its own history buttons.
class TfmHelp final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmHelp(QString helpFile, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    const QString& helpFile() const { return m_helpFile; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showHelpFile();

    QString m_helpFile;
    QTextBrowser* m_browser = nullptr;
};

// StartDirectory + application title + " Help.html".
QString HelpFilePath(const QString& startDirectory, const QString& applicationTitle);

// The folders the help file is looked for in, in order: the start folder (where
// a site may keep its own page), the program's folder (a build folder) and the
// data folder of an installed program (<prefix>/share/kelvamoran beside <prefix>/bin).
// Each ends with a separator.
QStringList HelpFolders(const QString& startDirectory, const QString& programFolder);

// The help file in the first of those folders that holds it; the start
// folder's path when none does, so the window names the file it wanted.
QString FindHelpFile(const QString& startDirectory, const QString& programFolder,
                     const QString& applicationTitle);

// FindHelpFile for this run: StartDirectory, the executable's folder and the title.
QString CurrentHelpFile();

// For unattended starts: says on standard error when the help file that the
// Help entry would show is missing, so a smoke test sees it.
void ReportMissingHelpFile();

} // namespace kv
