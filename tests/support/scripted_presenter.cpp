/*
 * Records each message, question and confirmation, and answers questions from a queue of prepared
 * answers, with No once the queue is empty. ScopedPresenter gives a new presenter to
 * kv::SetPresenter and keeps a plain pointer to it for the test's use. The destructor calls
 * SetPresenter(nullptr), so that pointer is for use only while the ScopedPresenter lives.
 */
#include "scripted_presenter.h"

#include <memory>

namespace kvtest {

void ScriptedPresenter::showMessage(const QString& message)
{
    m_records.push_back({QStringLiteral("message"), message, QStringLiteral("  ")});
}

bool ScriptedPresenter::askQuestion(const QString& message, const QString& mode)
{
    m_records.push_back({QStringLiteral("question"), message, mode});
    return nextAnswer();
}

bool ScriptedPresenter::confirm(const QString& message)
{
    m_records.push_back({QStringLiteral("confirm"), message, {}});
    return nextAnswer();
}

void ScriptedPresenter::showError(const QString& message)
{
    m_records.push_back({QStringLiteral("error"), message, {}});
}

bool ScriptedPresenter::nextAnswer()
{
    if (m_answers.empty()) {
        return false;
    }
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QStringList ScriptedPresenter::texts() const
{
    QStringList all;
    for (const Record& record : m_records) {
        all << record.text;
    }
    return all;
}

QStringList ScriptedPresenter::textsOf(const QString& kind) const
{
    QStringList matching;
    for (const Record& record : m_records) {
        if (record.kind == kind) {
            matching << record.text;
        }
    }
    return matching;
}

ScopedPresenter::ScopedPresenter()
{
    auto presenter = std::make_unique<ScriptedPresenter>();
    // The raw pointer is taken before the move, because the unique_ptr is empty after ownership
    // passes to SetPresenter.
    m_presenter = presenter.get();
    kv::SetPresenter(std::move(presenter));
}

ScopedPresenter::~ScopedPresenter()
{
    kv::SetPresenter(nullptr);
}

} // namespace kvtest
