#pragma once

#include <QObject>
#include <QString>
#include <array>

class QPushButton;
class QWidget;

namespace kv {

// The ten category buttons of a hotkey window and the "SET 2" / "SET 1" switch
// between categories 1-10 and 11-20; each button stands for the category of its tag.
class CategoryButtons final : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 10;

    // Creates bt1 ... bt10 and btSet as children of parent.
    explicit CategoryButtons(QWidget* parent);

    QPushButton& button(int index) const { return *m_buttons.at(index - 1); } // 1..10
    QPushButton& btSet() const { return *m_btSet; }
    int tag(int index) const { return m_tags.at(index - 1); }
    // The category's caption as the settings hold it (the button shows it literally).
    const QString& caption(int index) const { return m_captions.at(index - 1); }

    // Captions HotkeyCaption1..10 or 11..20 with their tags; btSet names the other set.
    void showFirstSet();
    void showSecondSet();
    bool showsFirstSet() const { return m_tags[0] == 1; }

signals:
    // A category button was pressed: its caption and its category.
    void categoryChosen(const QString& caption, int category);

private:
    void setCaption(int index, int category);

    std::array<QPushButton*, Count> m_buttons{};
    std::array<QString, Count> m_captions{};
    std::array<int, Count> m_tags{};
    QPushButton* m_btSet = nullptr;
};

} // namespace kv
