/*
 * Line edit that keeps only the horizontal part of a requested alignment and always centres
 * vertically.
 */
#include "edit_align.h"

namespace kv {

TEditAlign::TEditAlign(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(m_alignment | Qt::AlignVCenter);
}

void TEditAlign::setTextAlignment(Qt::Alignment alignment)
{
    // Vertical bits are dropped; when the horizontal part is unchanged, setAlignment is skipped.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal != m_alignment) {
        m_alignment = horizontal;
        setAlignment(m_alignment | Qt::AlignVCenter);
    }
}

} // namespace kv
