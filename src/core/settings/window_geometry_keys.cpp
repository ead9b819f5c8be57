/*
 * Reads and writes the main window's stored client rectangle and maximized flag, and fits a stored
 * rectangle onto the present screens. ScreenHolding picks the screen that holds most of the frame.
 * RestoreOnScreen then shrinks the rectangle and moves it into that screen's free area.
 */
#include "core/settings/window_geometry_keys.h"

#include <QtGlobal>

#include "core/settings/stored_controls.h"

namespace marquetta {

namespace {

const QString kLeftKey = QStringLiteral("WindowLeft");
const QString kTopKey = QStringLiteral("WindowTop");
const QString kWidthKey = QStringLiteral("WindowWidth");
const QString kHeightKey = QStringLiteral("WindowHeight");
const QString kMaximizedKey = QStringLiteral("WindowMaximized");

// Far beyond any desktop, and far from overflowing a rectangle's edges.
constexpr int kLargestCoordinate = 1'000'000;

}  // namespace

std::optional<WindowGeometry> ReadWindowGeometry(const IniContent& settings) {
    // Left and top must exist because any integer, 0 included, is a valid coordinate. Width and
    // height instead read 0 when missing, which the positive check rejects.
    for (const QString& key : {kLeftKey, kTopKey})
        if (!settings.ValueExists(kOptionsSection, key)) return std::nullopt;
    const int width = settings.ReadInteger(kOptionsSection, kWidthKey, 0);
    const int height = settings.ReadInteger(kOptionsSection, kHeightKey, 0);
    if (width <= 0 || height <= 0) return std::nullopt;
    const auto coordinate = [&](const QString& key) {
        // Clamping each coordinate and side to one million keeps an edge such as left plus width,
        // at most 2,000,000, far inside int.
        return qBound(-kLargestCoordinate, settings.ReadInteger(kOptionsSection, key, 0),
                      kLargestCoordinate);
    };
    WindowGeometry geometry;
    geometry.Client = QRect(coordinate(kLeftKey), coordinate(kTopKey),
                            qMin(width, kLargestCoordinate), qMin(height, kLargestCoordinate));
    geometry.Maximized = settings.ReadBool(kOptionsSection, kMaximizedKey, false);
    return geometry;
}

void WriteWindowGeometry(IniWrites& settings, const WindowGeometry& geometry) {
    settings.WriteInteger(kOptionsSection, kLeftKey, geometry.Client.left());
    settings.WriteInteger(kOptionsSection, kTopKey, geometry.Client.top());
    settings.WriteInteger(kOptionsSection, kWidthKey, geometry.Client.width());
    settings.WriteInteger(kOptionsSection, kHeightKey, geometry.Client.height());
    settings.WriteBool(kOptionsSection, kMaximizedKey, geometry.Maximized);
}

int ScreenHolding(const QRect& frame, const QList<QRect>& screens) {
    int best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect common = frame.intersected(screens[i]);
        // The area is computed in 64 bits because width times height can pass the int range. A
        // frame that misses the screen intersects as an empty rectangle, which gives an area of 0.
        const qint64 area = qint64(common.width()) * common.height();
        // The comparison is strictly greater, so on a tie the first screen wins, and a frame
        // touching no screen leaves -1.
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

RestoredWindow RestoreOnScreen(const QRect& client, QSize minimum, const QRect& available,
                               const QMargins& frame) {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The room is kept at least 1x1, so a frame larger than the free area still leaves a positive
    // size.
    const QSize room = (available.size() - frameSize).expandedTo(QSize(1, 1));
    RestoredWindow restored;
    // The minimum shrinks to the room so that expanding to it cannot push the size past the room:
    // a minimum of 800x600 in a room of 1000x500 becomes 800x500.
    restored.Minimum = minimum.boundedTo(room);
    const QSize size = client.size().boundedTo(room).expandedTo(restored.Minimum);
    // outer is the frame rectangle: the client's top-left moved out by the frame's left and top
    // margins, with its size grown by all four margins.
    QRect outer(client.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    // Right and bottom first, so that a frame wider than the free area keeps
    // its top-left corner (the title bar) on the screen.
    if (outer.right() > available.right()) outer.moveRight(available.right());
    if (outer.bottom() > available.bottom()) outer.moveBottom(available.bottom());
    if (outer.left() < available.left()) outer.moveLeft(available.left());
    if (outer.top() < available.top()) outer.moveTop(available.top());
    restored.Client = outer.marginsRemoved(frame);
    return restored;
}

}  // namespace marquetta
