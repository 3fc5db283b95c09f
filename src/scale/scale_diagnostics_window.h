#pragma once

#include "scale_input.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

// "Scale Diagnostics": owner of the scale port and its poll for the whole
// run. While shown it lists every diagnostic line of the poll and the latest
// weight; hidden, the poll goes on without lines, but the line going away,
// coming back or falling silent is still listed, so it can be read later.
class TfmUDF final : public QDialog
{
    Q_OBJECT
public:
    // The list keeps this many of the latest lines.
    static constexpr int MostLines = 10000;

    explicit TfmUDF(QWidget* parent);
    ~TfmUDF() override;

    ScaleInput& scaleInput() { return m_scaleInput; }
    TSerialPort& cmScale() { return m_scaleInput.cmScale(); }
    QTimer& tmScale() { return m_scaleInput.tmScale(); }
    const QStringList& scaleModelList() const { return m_scaleModelList; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addLine(const QString& line);
    void showLatestWeight(const QString& weight);
    void Button1Click();
    void Button2Click();

    ScaleInput m_scaleInput;
    QStringList m_scaleModelList;
    QLabel* m_laLatestWeight = nullptr;
    QListWidget* m_lbData = nullptr;
};

// The program's diagnostics window (the settings window's "Scale Test" shows
// it), or null before it exists.
TfmUDF* ScaleDiagnosticsWindow();

} // namespace kv
