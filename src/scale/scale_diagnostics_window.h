#pragma once

#include "scale_input.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

// "Scale Diagnostics": shows what the scale poll reads. While shown it lists
// every diagnostic line of the poll and the latest weight; hidden, the poll
// goes on without lines, but the line going away, coming back or falling
// silent is still listed, so it can be read later.
class ScaleDiagnosticsDialog final : public QDialog
{
    Q_OBJECT
public:
    // The list keeps this many of the latest lines.
    static constexpr int MostLines = 10000;

    ScaleDiagnosticsDialog(ScaleInput& scaleInput, QWidget* parent);
    ~ScaleDiagnosticsDialog() override;

    ScaleInput& scaleInput() { return m_scaleInput; }
    const QStringList& scaleModelList() const { return m_scaleModelList; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addLine(const QString& line);
    void showLatestWeight(const QString& weight);
    void Button1Click();
    void Button2Click();

    ScaleInput& m_scaleInput;
    QStringList m_scaleModelList;
    QLabel* m_laLatestWeight = nullptr;
    QListWidget* m_lbData = nullptr;
};

// The name the window is known by (its object name is "fmUDF").
using TfmUDF = ScaleDiagnosticsDialog;

// The program's diagnostics window (the settings window's "Scale Test" shows
// it), or null before it exists.
ScaleDiagnosticsDialog* ScaleDiagnosticsWindow();

} // namespace kv
