#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kv {

// One set of connection values as the connection window shows them.
struct SqlConnectionSet
{
    QString databaseName;
    QString userName;
    QString password;
    QString connection;
    QString port;
};

// The secondary and tertiary sets as last saved in this run; only kept for reference.
inline SqlConnectionSet SecondaryConnection;
inline SqlConnectionSet TertiaryConnection;

// "SQL Database Settings" followed by a blank and the addresses run together.
QString SqlSettingsCaption(const QStringList& addresses);

// The database connection window: three sets of database, user, password,
// server and port. Only the primary set is used to connect, at the next start.
// "Save" writes all fifteen values as typed; closing the window saves nothing.
class TfmSQLDatabaseSettings final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSQLDatabaseSettings(QWidget* parent = nullptr);

    // The server address and the family database names the lists offer.
    static const QString PrivateServerAddress;
    static QStringList FamilyDatabaseNames();
    // The family database that, under the title "Brolvane", selects the private server.
    static const QString FamilyServerDatabase;

private:
    struct Boxes
    {
        QComboBox* databaseName = nullptr;
        QLineEdit* userName = nullptr;
        QComboBox* password = nullptr;
        QComboBox* connection = nullptr;
        QLineEdit* port = nullptr;
    };

    void FormCreate();
    QWidget* buildGroup(const QString& title, Boxes& boxes,
                        const std::array<QString, 5>& objectNames);
    void fillLists(Boxes& boxes);
    void showStored();
    void DatabaseOrPasswordChange();
    void xpButton1Click();
    static SqlConnectionSet valuesOf(const Boxes& boxes);

    std::array<Boxes, 3> m_sets;
    QPushButton* m_xpButton1 = nullptr;
    bool m_applyingFamily = false;
};

} // namespace kv
