#pragma once

#include "ui/presenter.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace kvtest {

// Records every message and question and answers from a prepared script.
// Questions with no prepared answer get false.
class ScriptedPresenter final : public kv::Presenter
{
public:
    struct Record
    {
        QString kind; // "message", "question", "confirm", "error"
        QString text;
        QString mode;
    };

    void showMessage(const QString& message) override;
    bool askQuestion(const QString& message, const QString& mode) override;
    bool confirm(const QString& message) override;
    void showError(const QString& message) override;

    void queueAnswer(bool answer) { m_answers.push_back(answer); }

    const std::vector<Record>& records() const { return m_records; }
    QStringList texts() const;
    QStringList textsOf(const QString& kind) const;

private:
    bool nextAnswer();

    std::deque<bool> m_answers;
    std::vector<Record> m_records;
};

// Installs a ScriptedPresenter for the lifetime of the object and restores the default after.
class ScopedPresenter
{
public:
    ScopedPresenter();
    ~ScopedPresenter();
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

    ScriptedPresenter& operator*() const { return *m_presenter; }
    ScriptedPresenter* operator->() const { return m_presenter; }

private:
    ScriptedPresenter* m_presenter;
};

} // namespace kvtest
