#pragma once

#include <QString>

namespace kv {

class PasswordLog;

// What the password window does when "OK" is pressed, without the window:
// checks the typed password against the stored one, or changes it.
class PasswordEntry final
{
public:
    // mode "Get" checks the password of kind, "Set" changes it; log may be null.
    PasswordEntry(QString mode, QString kind, PasswordLog* log);

    struct Answer
    {
        bool close = false;   // the window closes
        bool granted = false; // a "Get" was answered with the right password
        QString message;      // shown to the operator when not empty
    };

    // The three fields as typed; an empty one reads as NoPassword.
    Answer confirm(const QString& current, const QString& newPassword,
                   const QString& reentered) const;

    const QString& mode() const { return m_mode; }
    const QString& kind() const { return m_kind; }
    bool setting() const { return m_mode == QLatin1String("Set"); }

private:
    Answer confirmSet(const QString& current, const QString& newPassword,
                      const QString& reentered) const;
    Answer confirmGet(const QString& current) const;
    bool storedMatches(const QString& typed) const;
    void log(const QString& notes) const;
    // Logs the refusal and waits the delay it has earned.
    void refuse(const QString& notes) const;

    QString m_mode;
    QString m_kind;
    PasswordLog* m_log;
};

} // namespace kv
