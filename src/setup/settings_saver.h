#pragma once

#include <QString>

namespace kv {

class SettingsStore;
struct SettingsEdits;
struct SettingsRecord;

// The outcome of saving the settings window.
struct SaveOutcome
{
    enum class Status
    {
        Saved,
        InvalidNumber, // nothing written; field names the box
        StoreFailed    // nothing written; the store refused the write
    };
    Status status = Status::Saved;
    QString field;   // object name of the offending box
    QString message; // for the operator
};

// Writes every setting the window edits into the store and the record, in
// the order installers know from the stored file. All or nothing: every
// number box is checked first, and the record changes only once the store
// has taken the values. An empty receipt font size becomes "10" and an empty
// receipt scale "1" in edits, as the boxes then show. A printer horizontal
// scale that is not a number keeps its old value without a word.
SaveOutcome SaveSettingsEdits(SettingsEdits& edits, SettingsStore& store, SettingsRecord& record);

} // namespace kv
