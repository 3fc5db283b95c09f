#pragma once

#include <QDialog>
#include <QImage>
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;

namespace kv {

class Database;

// "VESSELS 1 to 4" / "VESSELS 5 to 8": four vessel pictures whose tubes are
// filled in blue to the stock of the product each vessel holds.
class TfmViewVessels final : public QDialog
{
    Q_OBJECT
public:
    TfmViewVessels(Database& database, QWidget* parent);
    ~TfmViewVessels() override;

    // Shows vessels first to first + 3 (1 or 5) on the pictures as they are.
    void ShowVessels(int first);
    // Fills every tube silver and empties the figures.
    void ClearTubes();

    const QImage& picture(int index) const
    {
        return m_pictures.at(static_cast<std::size_t>(index));
    }
    QAction* action(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Silos1to41Click();
    void Silos5to81Click();
    void DrawLevel(int vessel, double stock);
    void refreshPicture(int index);

    Database& m_database;
    bool m_activated = false;
    std::array<QImage, 4> m_pictures;
    std::array<QLabel*, 4> m_images{};
    std::array<QLabel*, 4> m_names{};
    std::array<QLineEdit*, 4> m_weights{};
    QLabel* m_notes = nullptr; // says why a vessel shows no level
};

} // namespace kv
