/*
 * Drives the vessels window against a test database. The fixture puts the product and capacity of
 * vessels 1 to 8 in the settings and their stocks in the Products table; the tests then read each
 * position's name label, weight field and tube pixels. They cover the first group shown on
 * opening, switching groups and redrawing from silver, a stock that cannot be converted stopping
 * the display part way, notes for numbers the tube cannot show, and the main window opening this
 * window as a modal dialog.
 */
#include "app/main_window.h"
#include "config/settings.h"
#include "core/errors.h"
#include "support/db_fixture.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "vessels/vessel_level.h"
#include "vessels/vessel_picture.h"
#include "vessels/view_vessels_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

class ViewVessels : public kvtest::DbFixture
{
protected:
    // Index 0 of both arrays is unused because vessels are numbered 1 to 8. Vessel 3 has a
    // capacity but no product, vessel 6 has a product but no capacity, and Bad (vessel 8) has an
    // empty stock.
    void SetUp() override
    {
        DbFixture::SetUp();
        const char* products[9] = {"", "Sand", "Gravel", "", "Lime", "Ash", "Soil", "Sand", "Bad"};
        const char* capacities[9] = {"", "1000", "1000", "800", "200", "1000", "", "2000", "10"};
        for (int n = 1; n <= 8; ++n) {
            Settings.VesselProduct[n] = QLatin1String(products[n]);
            Settings.VesselCapacity[n] = QLatin1String(capacities[n]);
        }
        db().execute(QStringLiteral(
            "INSERT INTO \"Products\" (\"NAME\",\"INSTOCK\") VALUES ('Sand','500'),"
            "('Gravel','1500'),('Lime','0'),('Ash','-40'),('Soil','250'),('Bad','')"));
    }

    // Samples column 60, inside the tube's columns 47 to 71, so one pixel per row tells blue from
    // silver; index is the 0-based position in the shown group.
    static QColor tube(const TfmViewVessels& window, int index, int y)
    {
        return window.picture(index).pixelColor(60, y);
    }
    // n is the 1-based position that matches the EBWeight field names, unlike the 0-based picture
    // index.
    static QString figure(const TfmViewVessels& window, int n)
    {
        return window.findChild<QLineEdit*>(QStringLiteral("EBWeight%1").arg(n))->text();
    }
    static QString name(const TfmViewVessels& window, const char* label)
    {
        return window.findChild<QLabel*>(QLatin1String(label))->text();
    }
    // The lowest blue row of the tube is 341; the highest is where the fill starts.
    static int fillTop(const TfmViewVessels& window, int index)
    {
        int top = VesselLevel::TubeBottom;
        // Climbs while the row above is blue and stops at TubeTop, so an empty tube gives 342 and
        // a full tube gives 76.
        while (top > VesselLevel::TubeTop &&
               tube(window, index, top - 1) == VesselLevel::fillColor()) {
            --top;
        }
        return top;
    }
};

TEST_F(ViewVessels, OpeningShowsVesselsOneToFour)
{
    TfmViewVessels window(db(), nullptr);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VESSELS 1 to 4"));
    EXPECT_EQ(name(window, "laSilo1Name"), QStringLiteral("Sand"));
    EXPECT_EQ(name(window, "laSilo2NAme"), QStringLiteral("Gravel"));
    EXPECT_EQ(name(window, "laSilo3Name"), QString());
    EXPECT_EQ(name(window, "laSilo4Name"), QStringLiteral("Lime"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Capacity:"));

    // 500 of 1000: blue from 209 down to the bottom line, silver above.
    EXPECT_EQ(fillTop(window, 0), 209);
    EXPECT_EQ(tube(window, 0, 208), VesselLevel::emptyColor());
    EXPECT_EQ(figure(window, 1), QStringLiteral("500"));
    // Above capacity: full tube, the true figure.
    EXPECT_EQ(fillTop(window, 1), 76);
    EXPECT_EQ(figure(window, 2), QStringLiteral("1500"));
    // No product, and a stock of 0: tube untouched, no figure.
    for (const int index : {2, 3}) {
        EXPECT_EQ(fillTop(window, index), 342);
        EXPECT_EQ(tube(window, index, 341), VesselLevel::emptyColor());
        EXPECT_EQ(figure(window, index + 1), QString());
    }
    // Each picture sits where the layout puts it.
    const int x[4] = {6, 168, 329, 485};
    for (int i = 0; i < 4; ++i) {
        const QWidget* image = window.findChild<QLabel*>(QStringLiteral("Image%1").arg(i + 1));
        EXPECT_EQ(image->x(), x[i]);
        EXPECT_EQ(image->size(), QSize(162, 389));
    }
    kvtest::saveScreenshot(window, QStringLiteral("vessel_view"));
}

TEST_F(ViewVessels, SwitchingGroupsFromTheMenuRedrawsFromSilver)
{
    TfmViewVessels window(db(), nullptr);
    window.show();
    // The window must be exposed before the key click, so that Alt+V reaches a visible window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    db().execute(QStringLiteral("UPDATE \"Products\" SET \"INSTOCK\" = '' WHERE \"NAME\" = 'Bad'"));

    // The operator opens the menu with Alt+V and picks "Vessels &5 to 8" with 5.
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    auto* menu = window.findChild<QMenu*>(QStringLiteral("VesselSelection1"));
    // The test waits until the menu is visible before pressing 5, so the key reaches the open
    // menu.
    ASSERT_TRUE(kvtest::waitUntil([&] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_5);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VESSELS 5 to 8"));
    EXPECT_EQ(name(window, "laSilo1Name"), QStringLiteral("Ash"));
    EXPECT_EQ(name(window, "laSilo4Name"), QStringLiteral("Bad"));
    // Vessel 5 (Ash, -40): cleared to silver, nothing drawn, no figure.
    EXPECT_EQ(fillTop(window, 0), 342);
    EXPECT_EQ(tube(window, 0, 300), VesselLevel::emptyColor());
    EXPECT_EQ(figure(window, 1), QString());
    // Vessel 6 (Soil 250, no capacity): empty tube, figure shown.
    EXPECT_EQ(fillTop(window, 1), 342);
    EXPECT_EQ(figure(window, 2), QStringLiteral("250"));
    // Vessel 7 (Sand 500 of 2000): 25 %.
    EXPECT_EQ(fillTop(window, 2), 76 + 200);
    EXPECT_EQ(figure(window, 3), QStringLiteral("500"));

    // Sand drops; going back shows the lower level, none of the earlier blue.
    db().execute(QStringLiteral("UPDATE \"Products\" SET \"INSTOCK\" = '100' WHERE \"NAME\" = "
                                "'Sand'"));
    // Triggering the action directly must still clear the tubes and fields: position 3, which
    // showed vessel 7's 500, shows nothing for vessel 3.
    window.action(QStringLiteral("Silos1to41"))->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VESSELS 1 to 4"));
    EXPECT_EQ(fillTop(window, 0), 76 + 239); // 10 %: 90 * 2.66 = 239.4
    EXPECT_EQ(tube(window, 0, 200), VesselLevel::emptyColor());
    EXPECT_EQ(figure(window, 1), QStringLiteral("100"));
    EXPECT_EQ(figure(window, 3), QString());
}

TEST_F(ViewVessels, AStockThatIsNotANumberStopsTheDisplay)
{
    db().execute(QStringLiteral("UPDATE \"Products\" SET \"INSTOCK\" = 'ten' WHERE \"NAME\" = "
                                "'Gravel'"));
    TfmViewVessels window(db(), nullptr);
    // The window is never shown. Gravel's 'ten' raises ConversionError out of ShowVessels, and
    // vessel 1, drawn before it, keeps its figure.
    EXPECT_THROW(window.ShowVessels(1), ConversionError);
    EXPECT_EQ(figure(window, 1), QStringLiteral("500")); // drawn before the bad one
}

TEST_F(ViewVessels, NumbersBeyondTheTubeFillItAndUnusableOnesAreNamed)
{
    // Sand beyond any whole percent of its capacity; Gravel's capacity below 0;
    // Lime's stock is no finite number.
    Settings.VesselCapacity[1] = QStringLiteral("1");
    Settings.VesselCapacity[2] = QStringLiteral("-1000");
    db().execute(QStringLiteral("UPDATE \"Products\" SET \"INSTOCK\" = CASE \"NAME\" "
                                "WHEN 'Sand' THEN '9999999999' WHEN 'Lime' THEN 'inf' "
                                "ELSE \"INSTOCK\" END"));
    TfmViewVessels window(db(), nullptr);
    // ClearTubes first, so the pictures start silver before this direct ShowVessels call.
    window.ClearTubes();
    window.ShowVessels(1);

    // For vessel 1, 9999999999 of 1 gives a share beyond any int, so the tube is full and no note
    // is made. For vessel 2, a negative capacity gives an empty tube but still the figure 1500.
    // For vessel 4, an infinite stock gives neither fill nor figure.
    EXPECT_EQ(fillTop(window, 0), 76);
    EXPECT_EQ(figure(window, 1), QStringLiteral("9999999999"));
    EXPECT_EQ(fillTop(window, 1), 342);
    EXPECT_EQ(figure(window, 2), QStringLiteral("1500"));
    EXPECT_EQ(fillTop(window, 3), 342);
    EXPECT_EQ(figure(window, 4), QString());
    // Above and below the tube every picture is as it was drawn.
    const QImage plain = VesselPicture();
    // Rows 0 to 75, and from 342 down, must match a fresh picture, so neither the full fill nor
    // the clearing reaches outside the tube.
    const QRect aboveTube(0, 0, plain.width(), VesselLevel::TubeTop);
    const QRect belowTube(0, VesselLevel::TubeBottom, plain.width(),
                          plain.height() - VesselLevel::TubeBottom);
    for (int index = 0; index < 4; ++index) {
        for (const QRect& outside : {aboveTube, belowTube}) {
            EXPECT_EQ(window.picture(index).copy(outside), plain.copy(outside)) << index;
        }
    }
    const QString notes = window.findChild<QLabel*>(QStringLiteral("laVesselNotes"))->text();
    EXPECT_FALSE(notes.contains(QStringLiteral("Vessel 1")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Vessel 2: the capacity \"-1000\"")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Vessel 4: the stock")));
}

TEST_F(ViewVessels, MainWindowOpensItFromTheProductsMenu)
{
    TfmMain main;
    main.database().open(server().parameters(databaseName()));
    QAction* entry = main.action(QStringLiteral("VesselVisualization1"));
    ASSERT_TRUE(entry->isEnabled());
    QString title;
    // When the dialog becomes modal, the watcher records its title and closes it, so trigger
    // returns and the title can be checked.
    const auto vesselWindow = kvtest::WhenModal<QDialog>([&](QDialog& modal) {
        title = modal.windowTitle();
        modal.close();
    });
    entry->trigger();
    EXPECT_EQ(title, QStringLiteral("VESSELS 1 to 4"));
}

} // namespace
