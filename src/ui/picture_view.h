#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace kv {

// One picture as the view shows it: the encoded image and a line under it.
struct ShownPicture
{
    QByteArray image;
    QString caption;
};

// A strip of camera pictures under a title ("Ticket 000123"), each scaled to
// the strip's height with its caption beneath. A picture that cannot be
// decoded shows as a line saying so.
class PictureView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PictureHeight = 180;

    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    void showPictures(const QString& title, const std::vector<ShownPicture>& pictures);
    // No pictures, only the line.
    void showText(const QString& line);

    QString title() const;
    int count() const { return static_cast<int>(m_sizes.size()); }
    // The picture's own size (before scaling); empty when it could not be decoded.
    QSize pictureSize(int index) const { return m_sizes.at(static_cast<size_t>(index)); }
    QString caption(int index) const { return m_captions.at(static_cast<size_t>(index)); }

private:
    void clearStrip();

    QLabel* m_title = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
    std::vector<QSize> m_sizes;
    std::vector<QString> m_captions;
};

} // namespace kv
