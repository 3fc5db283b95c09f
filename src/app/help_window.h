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

// For unattended starts: says on standard error when the help file that the
// Help entry would show is missing, so a smoke test sees it.
void ReportMissingHelpFile();

} // namespace kv
