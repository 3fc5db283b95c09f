/*
 * A bold title over a horizontally scrolling strip of picture cells, each an image scaled to
 * PictureHeight with its caption below. Every showPictures or showText call empties the strip
 * first, then sets the title. showPictures adds one cell per picture in order. m_sizes and
 * m_captions grow with the cells, so index i of count, pictureSize and caption is the i-th cell
 * shown.
 */
#include "picture_view.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pictureView"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("laPicturesTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_strip = new QWidget;
    m_stripLayout = new QHBoxLayout(m_strip);
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last layout item for good: clearStrip stops at one item, and new cells
    // are inserted before it, which keeps the cells packed to the left.
    m_stripLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("saPictures"));
    scroll->setWidget(m_strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height holds one scaled picture and three text lines; a 16-pixel line gives 180 +
    // 48 = 228. Only the width scrolls.
    scroll->setFixedHeight(PictureHeight + 3 * fontMetrics().height());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(scroll);
}

PictureView::~PictureView() = default;

QString PictureView::title() const
{
    return m_title->text();
}

void PictureView::clearStrip()
{
    while (m_stripLayout->count() > 1) {
        // Deleting the cell widget deletes its labels with it. The layout item is taken out of the
        // layout's ownership, so it is deleted too.
        QLayoutItem* item = m_stripLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_sizes.clear();
    m_captions.clear();
}

void PictureView::showText(const QString& line)
{
    clearStrip();
    m_title->setText(line);
}

void PictureView::showPictures(const QString& title, const std::vector<ShownPicture>& pictures)
{
    clearStrip();
    m_title->setText(title);
    for (const ShownPicture& picture : pictures) {
        auto* cell = new QWidget(m_strip);
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        auto* image = new QLabel(cell);
        // Names run laPicture1, laPicture2 and so on, because m_sizes has not yet grown for this
        // picture.
        image->setObjectName(QStringLiteral("laPicture%1").arg(m_sizes.size() + 1));
        const QImage decoded = QImage::fromData(picture.image);
        // An undecodable picture's recorded size is that of the null image, which is empty.
        if (decoded.isNull()) {
            image->setText(QStringLiteral("(this picture cannot be shown)"));
        } else {
            image->setPixmap(QPixmap::fromImage(
                decoded.scaledToHeight(PictureHeight, Qt::SmoothTransformation)));
        }
        auto* caption = new QLabel(picture.caption, cell);
        cellLayout->addWidget(image);
        cellLayout->addWidget(caption);
        m_stripLayout->insertWidget(m_stripLayout->count() - 1, cell);
        m_sizes.push_back(decoded.size());
        m_captions.push_back(picture.caption);
    }
}

} // namespace kv
