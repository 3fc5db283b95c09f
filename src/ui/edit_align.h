#pragma once

#include <QLineEdit>

namespace kv {

// A one-line edit box whose text can be left, right or centre aligned.
class TEditAlign final : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditAlign(QWidget* parent = nullptr);

    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);

private:
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace kv
