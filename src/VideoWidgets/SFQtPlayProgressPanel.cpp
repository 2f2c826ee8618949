/*
 * Paints a recording time line and turns mouse input into edits of a shared CTimeLineModel plus
 * signals. It has two modes: a day view with rows 0 to 3, one channel per row, and a single view
 * that shows one channel's cursor as a percentage of its segment. The model is held by reference.
 * Painting only reads it, while the event handlers write to it and call update(). A press sets
 * m_buttonHeld and, in the day view, m_pressedRow; moves use both while the button is held; a
 * release acts on them and then clears the hold. MousePress and MouseRelease are also connected to
 * this widget itself, which keeps m_pressReported true between the two.
 */
#include "VideoWidgets/SFQtPlayProgressPanel.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include "VideoWidgets/SFQTPlayProgressPanel.h"

namespace {

const QColor kBackground(50, 50, 50);
const QColor kSegmentTop(140, 205, 104);
const QColor kSegmentBottom(53, 120, 26);
const QColor kHighlight(56, 182, 255);
// Alpha 76 keeps cursor labels and cut-mark spans translucent over the segments beneath them.
const QColor kLabelBox(255, 165, 59, 76);
// Alpha 1 makes this backdrop almost fully transparent over the dark fill.
const QColor kSingleBackdrop(171, 173, 178, 1);
const QColor kSingleLabelBox(171, 173, 178, 50);

// Both rectangles are inclusive, so (0,0,9,9) becomes a QRect 10 pixels wide.
QRect ToQRect(const tagRECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); }

// Zero-pads to at least two digits: 5 gives "05" and 123 stays "123".
QString Two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Negative input shows as 00:00:00, and hours do not wrap: 90061 gives 25 hours, 1 minute, 1
// second, that is "25:01:01".
QString ClockText(long long seconds)
{
    const int s = static_cast<int>(std::max(0LL, seconds));
    return QStringLiteral("%1:%2:%3").arg(Two(s / 3600), Two(s / 60 % 60), Two(s % 60));
}

// Picked by pixels per hour. A tick falls every `unit` seconds; a tick whose clock time divides by
// labelStep gets a label, else one dividing by dotStep gets a dot.
struct ScaleBand {
    double maxPph;
    int unit;       // seconds
    int dotStep;    // seconds; 0 none
    int labelStep;  // seconds
    int style;      // 0 " H", 1 "HH", 2 "HH:MM:00", 3 "HH:MM:SS"
};

// Ordered by rising maxPph, and the last bound is so large that the search in DayScale always
// stops inside the table. At 500 pixels per hour the fourth band applies: a tick every 30 s, a dot
// every 3 min, and a label every 15 min as HH:MM:00.
constexpr ScaleBand kScale[] = {
    {60, 900, 0, 3600, 0},  {160, 60, 600, 3600, 1}, {400, 60, 300, 1800, 2}, {800, 30, 180, 900, 2},
    {2400, 10, 60, 300, 2}, {3600, 1, 60, 120, 2},   {1e300, 1, 12, 60, 3},
};

// Style 0 pads the hour with a space (7 gives " 7"). Style 2 drops the seconds, so 3725 s gives
// "01:02:00".
QString ScaleLabel(int seconds, int style)
{
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    switch (style) {
    case 0: return QStringLiteral("%1").arg(h, 2, 10, QLatin1Char(' '));
    case 1: return Two(h);
    case 2: return QStringLiteral("%1:%2:00").arg(Two(h), Two(m));
    default: return QStringLiteral("%1:%2:%3").arg(Two(h), Two(m), Two(s));
    }
}

}  // namespace

SFQtPlayProgressPanel::SFQtPlayProgressPanel(CTimeLineModel& model, CSFQTPlayProgressPanel* panel)
    : QWidget(panel), m_model(model), m_panel(panel)
{
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and the hover
    // signal and name tooltip would never fire.
    setMouseTracking(true);
    // These self-connections make m_pressReported follow exactly what was emitted, including emits
    // from the release handlers.
    connect(this, &SFQtPlayProgressPanel::MousePress, this, [this] { m_pressReported = true; });
    connect(this, &SFQtPlayProgressPanel::MouseRelease, this, [this] { m_pressReported = false; });
}

// With no outer panel, labels start at the widget's left edge.
int SFQtPlayProgressPanel::LabelLeft() const { return m_panel ? m_panel->SliderBackgroundLeft() : 0; }

QRect SFQtPlayProgressPanel::TimeAreaRect() const { return ToQRect(m_model.timeArea); }

QRect SFQtPlayProgressPanel::RowBand(int row, int left, int right) const
{
    return QRect(QPoint(left, m_model.RowTop(row)), QPoint(right, m_model.RowBottom(row)));
}

bool SFQtPlayProgressPanel::InTimeArea(const QPoint& p) const { return TimeAreaRect().contains(p); }

// Returns x relative to the time area, pinned to [0, right-left]. With left 100, right 399 and a
// pointer at 450, the result is 299.
int SFQtPlayProgressPanel::ClampedX(const QPoint& p) const
{
    return std::clamp(p.x(), static_cast<int>(m_model.timeArea.left), static_cast<int>(m_model.timeArea.right)) -
           m_model.timeArea.left;
}

int SFQtPlayProgressPanel::XToTime(int x, int channel) const
{
    return m_model.singleView ? m_model.SingleXToTime(x) : m_model.DayXToSeconds(channel, x);
}

// The result is the place in the virtual day minus the scroll offset, so it can be negative or
// past the visible width for times off screen.
int SFQtPlayProgressPanel::DayX(const CTimeLineDay& day, std::int64_t time) const
{
    return static_cast<int>(day.PlaceOf(time, m_model.dayVirtualWidth) - m_model.dayOffset);
}

// The day view moves the marks for the channel on row 0 and does nothing when that row is empty.
void SFQtPlayProgressPanel::MoveNearerCutMark(int x)
{
    int channel = m_model.singleChannel;
    if (!m_model.singleView) {
        const UISF_Channel* record = m_model.RowRecord(0);
        if (!record)
            return;
        channel = record->channel;
    }
    long long t = XToTime(x, channel);
    // The day view maps x to seconds of the day, so midnight is added to make an absolute time
    // comparable with the marks.
    if (!m_model.singleView)
        t += m_model.MidnightOfCurrentDay(channel);
    const int time = static_cast<int>(t);
    const long long d0 = std::llabs(t - m_model.cutMarks[0]), d1 = std::llabs(t - m_model.cutMarks[1]);
    // A tie moves mark 1. With marks at 100 and 500 and t = 250, d0 is 150 and d1 is 250, so mark
    // 0 becomes 250.
    const bool firstMark = d1 > d0;
    m_model.cutMarks[firstMark ? 0 : 1] = time;
    // Only a non-negative channel reports the move; the marks change either way.
    if (channel >= 0) {
        const auto found = m_model.FindSegment(channel, m_model.XToPercentage(x));
        emit PositionChanged(channel, found.id, time, firstMark);
    }
}

void SFQtPlayProgressPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_buttonHeld = true;
    if (InTimeArea(p)) {
        const int x = p.x() - m_model.timeArea.left;
        // The single view reads the row kept from an earlier day-view press rather than the row
        // under the pointer.
        if (m_model.singleView) {
            if (m_model.cutMarksOn) {
                MoveNearerCutMark(x);
            } else if (const UISF_Channel* record = m_model.RowRecord(m_pressedRow)) {
                const int t = XToTime(x, record->channel);
                if (t >= 0)
                    m_model.cursors[record->channel] = t;
            }
            update();
            // Emitting this sets m_pressReported, so the coming release is sure to report an end
            // of the hold.
            emit MousePress(-1);
        } else if (m_model.cutMarksOn) {
            MoveNearerCutMark(x);
            if (const UISF_Channel* record = m_model.RowRecord(m_model.RowAt(p.y())))
                emit MousePress(record->channel);
            update();
        } else {
            // The row is kept for the drag and the release, which both read m_pressedRow rather
            // than the row under the pointer.
            m_pressedRow = m_model.RowAt(p.y());
            const UISF_Channel* record = m_model.RowRecord(m_pressedRow);
            const int t = record ? XToTime(x, record->channel) : -1;
            // A negative time, which includes the no-record case, leaves the model and highlight
            // untouched and emits nothing.
            if (t >= 0) {
                const int channel = record->channel;
                const int a = PlaceCursor(channel, t);
                m_model.highlighted = channel;
                m_model.commonCursor = a;
                ReportCursor(channel, x, a);
                emit HighlightChannelChanged(channel);
                emit MousePress(channel);
                update();
            }
        }
    }
    QWidget::mousePressEvent(event);
}

// Stores and returns an absolute time: with midnight at 86400 and 3600 seconds into the day, the
// cursor becomes 90000.
int SFQtPlayProgressPanel::PlaceCursor(int channel, int secondsOfDay)
{
    // The day the row shows, as the release and the painting take it.
    const int time = static_cast<int>(m_model.MidnightOfCurrentDay(channel) + secondsOfDay);
    m_model.cursors[channel] = time;
    return time;
}

// The segment is looked up by x's share of the time area. Passing false marks this as a cursor
// move, not a cut mark.
void SFQtPlayProgressPanel::ReportCursor(int channel, int x, int time)
{
    const auto found = m_model.FindSegment(channel, m_model.XToPercentage(x));
    emit PositionChanged(channel, found.id, time, false);
    emit PropertyChanged();
}

void SFQtPlayProgressPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_buttonHeld) {
        // Clamping pins a drag past either edge to the first or last pixel of the time area.
        const int x = ClampedX(p);
        if (m_model.cutMarksOn) {
            MoveNearerCutMark(x);
            update();
        } else if (!m_model.singleView) {
            const UISF_Channel* record = m_model.RowRecord(m_pressedRow);
            const int t = record ? XToTime(x, record->channel) : 0;
            // A time of 0, either the day's first second or no row record, is not reported during
            // the drag.
            if (t >= 1) {
                const int channel = record->channel;
                ReportCursor(channel, x, PlaceCursor(channel, t));
                update();
            }
        } else if (m_model.Record(m_model.singleChannel)) {
            m_model.cursors[m_model.singleChannel] = XToTime(x, m_model.singleChannel);
            emit PropertyChanged();
            update();
        }
    } else {
        // The hover time uses the unclamped x, so it can lie outside the time area.
        const int row = m_model.RowAtInclusive(p.y());
        if (const UISF_Channel* record = m_model.RowRecord(row)) {
            emit MouseOver(record->channel, event->globalPosition().toPoint(),
                           XToTime(p.x() - m_model.timeArea.left, record->channel));
            // The tooltip shows the full channel name over its label, which the row painting may
            // clip.
            const QRect label = RowBand(row, LabelLeft(), m_model.timeArea.left);
            if (label.contains(p))
                QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdWString(record->name), this,
                                   label);
        }
    }
    event->accept();
}

// The model steps every channel's day first. PaintSegments then hides any row whose own day
// counter falls behind the common counter.
void SFQtPlayProgressPanel::StepDays(bool forward)
{
    m_model.StepAll(forward, true);
    m_model.commonDayCounter += forward ? 1 : -1;
    emit PropertyChanged();
    update();
}

// In the day view, the first row whose name band holds the point becomes highlighted, and the
// model follows that row's cursor day. Every call ends the hold with MouseRelease(-1).
void SFQtPlayProgressPanel::ReleaseOnNameColumn(const QPoint& p)
{
    if (!m_model.singleView) {
        for (int row = 0; row < 4; ++row) {
            const UISF_Channel* record = m_model.RowRecord(row);
            if (!record || !RowBand(row, m_model.nameColumn.left, m_model.nameColumn.right).contains(p))
                continue;
            m_model.highlighted = record->channel;
            m_model.FollowCursorDay(record->channel);
            emit PropertyChanged();
            emit HighlightChannelChanged(record->channel);
            update();
            break;
        }
    }
    emit MouseRelease(-1);
}

// Four cases: day view with cut marks, day view cursor, single view with cut marks, and single
// view cursor. The last one reports x's percentage, truncated to int, as the position.
void SFQtPlayProgressPanel::ReleaseInTimeLine(const QPoint& p)
{
    const int x = ClampedX(p);
    if (!m_model.singleView && m_model.cutMarksOn) {
        MoveNearerCutMark(x);
        if (const UISF_Channel* record = m_model.RowRecord(m_model.RowAt(p.y())))
            emit MouseRelease(record->channel);
        update();
    } else if (!m_model.singleView) {
        const UISF_Channel* record = m_model.RowRecord(m_pressedRow);
        const int t = record ? XToTime(x, record->channel) : 0;
        if (t >= 1) {
            // Same placement as PlaceCursor, but with no segment lookup or PositionChanged.
            m_model.cursors[record->channel] = static_cast<int>(m_model.MidnightOfCurrentDay(record->channel) + t);
            emit PropertyChanged();
            emit MouseRelease(record->channel);
            update();
        }
    } else if (m_model.cutMarksOn) {
        MoveNearerCutMark(x);
        update();
        emit MouseRelease(-1);
    } else if (const UISF_Channel* record = m_model.Record(m_model.singleChannel)) {
        m_model.cursors[record->channel] = XToTime(x, record->channel);
        const double percentage = m_model.XToPercentage(x);
        const auto found = m_model.FindSegment(record->channel, percentage);
        emit PositionChanged(record->channel, found.id, static_cast<int>(percentage), false);
        emit PropertyChanged();
        update();
        emit MouseRelease(-1);
    }
}

void SFQtPlayProgressPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The arrows and the name column are checked before the hold, so they act on a release even
    // when no press started in the time area.
    if (ToQRect(m_model.prevArrow).contains(p)) {
        if (m_model.canGoBack)
            StepDays(false);
    } else if (ToQRect(m_model.nextArrow).contains(p)) {
        if (m_model.canGoForward)
            StepDays(true);
    } else if (ToQRect(m_model.nameColumn).contains(p)) {
        ReleaseOnNameColumn(p);
    } else if (m_buttonHeld) {
        ReleaseInTimeLine(p);
    }
    // The panel ignores play times while a press is held: a release that
    // reported nothing else (time 0, an arrow) still ends the hold.
    if (m_pressReported)
        emit MouseRelease(-1);
    // Cleared only after dispatch, since the branch above reads m_buttonHeld.
    m_buttonHeld = false;
    QWidget::mouseReleaseEvent(event);
}

void SFQtPlayProgressPanel::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (InTimeArea(p)) {
        const int anchor = p.x() - m_model.timeArea.left;
        // A zero or negative vertical delta counts as zooming out.
        const bool zoomOut = event->angleDelta().y() < 1;
        if (m_model.singleView) {
            // In the single view, zooming out resets the scroll offset and zooming in changes
            // nothing, yet the widget still repaints and emits.
            if (zoomOut)
                m_model.singleOffset = 0;
        } else if (zoomOut) {
            m_model.ZoomOut(anchor);
        } else {
            m_model.ZoomIn(anchor);
        }
        update();
        emit PropertyChanged();
    }
    QWidget::wheelEvent(event);
}

void SFQtPlayProgressPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const tagRECT& area = m_model.timeArea;
    // The dark fill starts at the name column's top, so the scale labels drawn above the rows sit
    // on it.
    painter.fillRect(QRect(QPoint(area.left, m_model.nameColumn.top), QPoint(area.right, area.bottom)), kBackground);
    if (m_model.singleView)
        PaintSingleView(painter);
    else
        PaintDayView(painter);
}

void SFQtPlayProgressPanel::PaintRows(QPainter& painter) const
{
    const tagRECT& area = m_model.timeArea;
    painter.setPen(Qt::darkGray);
    // Separator lines are drawn for all four rows, even empty ones.
    for (int row = 0; row < 4; ++row)
        painter.drawLine(area.left, m_model.RowTop(row), area.right, m_model.RowTop(row));
    for (int row = 0; row < 4; ++row) {
        const UISF_Channel* record = m_model.RowRecord(row);
        if (!record)
            continue;
        if (record->channel == m_model.highlighted) {
            painter.setPen(kHighlight);
            painter.setBrush(Qt::NoBrush);
            // The highlight frame is inset one pixel so that the area edges do not hide it.
            painter.drawRect(QRect(QPoint(area.left + 1, m_model.RowTop(row)), QPoint(area.right - 1, m_model.RowBottom(row))));
        }
        painter.setPen(Qt::white);
        painter.drawText(RowBand(row, LabelLeft(), m_model.nameColumn.right), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdWString(record->name));
    }
}

void SFQtPlayProgressPanel::PaintArrows(QPainter& painter) const
{
    // Both arrows are hidden when neither direction is open; when one direction is open, the other
    // shows its disabled image.
    if (!m_model.canGoBack && !m_model.canGoForward)
        return;
    const QPixmap& back = m_images[m_model.canGoBack ? ImgBackEnabled : ImgBackDisabled];
    const QPixmap& forward = m_images[m_model.canGoForward ? ImgForwardEnabled : ImgForwardDisabled];
    // A pixmap that was never set is skipped.
    if (!back.isNull())
        painter.drawPixmap(ToQRect(m_model.prevArrow), back);
    if (!forward.isNull())
        painter.drawPixmap(ToQRect(m_model.nextArrow), forward);
}

// pph is pixels per hour of the day. A 960-pixel width over an 86400-s day gives pph 40, which
// selects the first band: u = 40*900/3600 = 10 px per tick, labelled hourly.
std::vector<SFQtPlayProgressPanel::ScaleMark> SFQtPlayProgressPanel::DayScale(const CTimeLineDay& day,
                                                                             int virtualWidth, int offset,
                                                                             int visibleWidth)
{
    std::vector<ScaleMark> marks;
    const double pph = virtualWidth * 3600.0 / static_cast<double>(day.Length());
    // A zero or negative virtual width gives no marks.
    if (pph <= 0)
        return marks;
    const ScaleBand* band = &kScale[0];
    while (pph > band->maxPph)
        ++band;
    // Marks step through true time and are named by the clock, which skips
    // or repeats an hour on the nights it changes.
    const double u = pph * band->unit / 3600.0;
    const long long units = day.Length() / band->unit;
    // The start index truncates offset/u. With offset 25 and u 10, k starts at 2 with x = -5, so a
    // tick just left of the view is still listed.
    for (long long k = static_cast<long long>(offset / u); k <= units; ++k) {
        const double x = k * u - offset;
        // The loop ends one tick past the visible width, so a label centred just beyond the right
        // edge still gets drawn partly.
        if (x >= visibleWidth + u)
            break;
        // Divisibility is tested on the clock time, not on k, so labels land on whole clock units
        // even when the day does not start at midnight.
        const int clock = day.ClockSeconds(day.Start() + k * band->unit);
        if (clock % band->labelStep == 0)
            marks.push_back({static_cast<int>(x), ScaleLabel(clock, band->style)});
        else if (band->dotStep > 0 && clock % band->dotStep == 0)
            marks.push_back({static_cast<int>(x), QString()});
    }
    return marks;
}

void SFQtPlayProgressPanel::PaintScale(QPainter& painter) const
{
    const tagRECT& area = m_model.timeArea;
    const int nameHeight = m_model.nameColumn.bottom - m_model.nameColumn.top + 1;
    const QFontMetrics metrics(painter.font());
    const auto marks = DayScale(m_model.ShownDay(), m_model.dayVirtualWidth, m_model.dayOffset, m_model.visibleWidth);
    for (size_t i = 0; i < marks.size(); ++i) {
        const int px = area.left + marks[i].x;
        painter.setPen(Qt::black);
        // Every mark gets a dot; only labelled marks also get a line down through the name band
        // and text.
        painter.drawPoint(px, area.top + 9);
        if (marks[i].label.isEmpty())
            continue;
        painter.setPen(Qt::darkGray);
        painter.drawLine(px, area.top + 8, px, area.top + 8 + nameHeight + 1);
        const int w = metrics.horizontalAdvance(marks[i].label);
        int left = px - w / 2;
        // x plus offset is the place in the virtual day; at its first and last pixel the label
        // moves 5 px inward so the clip does not cut it.
        if (marks[i].x + m_model.dayOffset == 0)
            left += 5;
        if (marks[i].x + m_model.dayOffset >= m_model.dayVirtualWidth - 1)
            left -= 5;
        // Light, on the band above the rows, with its baseline two pixels above them.
        painter.setPen(Qt::white);
        painter.drawText(QPoint(left, m_model.nameColumn.top - 2), marks[i].label);
    }
}

// The box sits left of the line, right-aligned, when x leaves room for the text; otherwise it sits
// to the right. With text 50 px wide and x at 30, it goes right. fullHeight fills the whole band,
// else one font height centred in it.
void SFQtPlayProgressPanel::PaintCursorLabel(QPainter& painter, int x, const QRect& band, int seconds,
                                            const QColor& box, bool fullHeight) const
{
    const QString text = ClockText(seconds);
    const QFontMetrics metrics(painter.font());
    const int w = metrics.horizontalAdvance(text);
    const int h = fullHeight ? band.height() : metrics.height();
    const int top = fullHeight ? band.top() : band.center().y() - h / 2;
    const int lineX = m_model.timeArea.left + x;
    const bool left = x >= w;
    const QRect rect = left ? QRect(lineX - w, top, w, h) : QRect(lineX, top, w, h);
    painter.fillRect(rect, box);
    painter.setPen(Qt::white);
    painter.drawText(rect, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
}

void SFQtPlayProgressPanel::FillSegmentBar(QPainter& painter, const QRect& bar)
{
    // An empty QRect, such as the bar before the first segment, is skipped.
    if (!bar.isValid())
        return;
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, kSegmentTop);
    gradient.setColorAt(1, kSegmentBottom);
    painter.fillRect(bar, gradient);
}

void SFQtPlayProgressPanel::PaintSegments(QPainter& painter, int row) const
{
    const UISF_Channel* record = m_model.RowRecord(row);
    // The caller passes only rows that have a record.
    const int channel = record->channel;
    auto counter = m_model.dayCounters.find(channel);
    if (counter != m_model.dayCounters.end() && counter->second < m_model.commonDayCounter)
        return;
    const tagRECT& area = m_model.timeArea;
    auto days = m_model.days.find(channel);
    const CTimeLineDay day = m_model.DayOf(channel);
    const long long dayEnd = day.Start() + day.Length();
    const QRect visible = TimeAreaRect();
    if (days != m_model.days.end()) {
        auto list = days->second.days.find(days->second.current);
        if (list != days->second.days.end()) {
            // Segments that touch on screen are filled as one bar: a day of
            // short files has many to a pixel.
            QRect bar;
            for (const auto& s : list->second) {
                // Clamping into the shown day stops segments that cross midnight at the bar's
                // edges.
                const int x0 = area.left + DayX(day, std::clamp<long long>(s.start, day.Start(), dayEnd));
                const int x1 = area.left + DayX(day, std::clamp<long long>(s.end, day.Start(), dayEnd));
                const QRect r(QPoint(x0, m_model.RowTop(row) + 1), QPoint(x1, m_model.RowBottom(row)));
                if (!r.intersects(visible))
                    continue;
                // Segments that overlap or touch within one pixel join the bar: with a bar at
                // 10..20, a segment at 21..25 extends it to 10..25, while one at 23..30 flushes
                // the bar and starts a new one.
                if (bar.isValid() && r.left() <= bar.right() + 1 && r.right() >= bar.left() - 1) {
                    bar = bar.united(r);
                    continue;
                }
                FillSegmentBar(painter, bar);
                bar = r;
            }
            // Flushes the last bar, which the loop never fills.
            FillSegmentBar(painter, bar);
        }
    }
    const QRect band = RowBand(row, area.left, area.right);
    if (!record->rowText.empty()) {
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, QString::fromStdWString(record->rowText));
    }
    auto cursor = m_model.cursors.find(channel);
    // When the common cursor is on, it replaces each row's own cursor.
    if (m_model.commonCursorOn || cursor == m_model.cursors.end())
        return;
    // A cursor outside this row's day is not drawn.
    if (cursor->second < day.Start() || cursor->second > dayEnd)
        return;
    const int x = DayX(day, cursor->second);
    painter.setPen(Qt::white);
    painter.drawLine(area.left + x, band.top(), area.left + x, band.bottom());
    PaintCursorLabel(painter, x, band, day.ClockSeconds(cursor->second), kLabelBox, true);
}

void SFQtPlayProgressPanel::PaintCommonCursor(QPainter& painter) const
{
    // Nothing is drawn while the common cursor is off or its time is zero or negative.
    if (!m_model.commonCursorOn || m_model.commonCursor <= 0)
        return;
    const CTimeLineDay day = m_model.ShownDay();
    const int x = DayX(day, m_model.commonCursor);
    const tagRECT& name = m_model.nameColumn;
    painter.setPen(Qt::white);
    // Drawn across the name column band, with a compact label centred in it.
    painter.drawLine(m_model.timeArea.left + x, name.top, m_model.timeArea.left + x, name.bottom);
    PaintCursorLabel(painter, x, ToQRect(name), day.ClockSeconds(m_model.commonCursor), kLabelBox, false);
}

void SFQtPlayProgressPanel::PaintCutMarks(QPainter& painter, long long base, int virtualWidth, long long divisor,
                                         int offset, const QColor& edge) const
{
    if (!m_model.cutMarksOn || divisor <= 0)
        return;
    // With base 0, divisor 86400 and width 1728, a mark at 43200 maps to 864 minus the offset. The
    // math is in long long before the cast.
    int x0 = static_cast<int>((m_model.cutMarks[0] - base) * virtualWidth / divisor - offset);
    int x1 = static_cast<int>((m_model.cutMarks[1] - base) * virtualWidth / divisor - offset);
    // Sorting the two x values makes the span independent of which mark is earlier.
    if (x0 > x1)
        std::swap(x0, x1);
    const tagRECT& area = m_model.timeArea;
    const QRect r(QPoint(area.left + x0, m_model.nameColumn.top), QPoint(area.left + x1 - 1, m_model.nameColumn.bottom));
    // A span entirely outside the time area is skipped.
    if (!r.intersects(TimeAreaRect()))
        return;
    painter.fillRect(r, kLabelBox);
    painter.setPen(QPen(edge, 2));
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// Rows and arrows are drawn before the clip because names and arrows lie outside the time area.
// The scale, segments, cursor and marks stay clipped, and the common cursor comes after the
// segments so it stays on top.
void SFQtPlayProgressPanel::PaintDayView(QPainter& painter) const
{
    PaintRows(painter);
    PaintArrows(painter);
    painter.setClipRect(TimeAreaRect());
    QFont font = painter.font();
    // The 9-px font sets the scale labels and the cursor labels drawn after it.
    font.setPixelSize(9);
    painter.setFont(font);
    PaintScale(painter);
    for (int row = 0; row < 4; ++row)
        if (m_model.RowRecord(row))
            PaintSegments(painter, row);
    PaintCommonCursor(painter);
    const CTimeLineDay day = m_model.ShownDay();
    PaintCutMarks(painter, day.Start(), m_model.dayVirtualWidth, day.Length(), m_model.dayOffset, Qt::white);
}

void SFQtPlayProgressPanel::PaintSingleView(QPainter& painter) const
{
    const UISF_Channel* record = m_model.Record(m_model.singleChannel);
    const tagRECT& area = m_model.timeArea;
    const tagRECT& name = m_model.nameColumn;
    if (record) {
        painter.setPen(Qt::white);
        // The name is drawn before the clip is set, since it lies left of the time area.
        painter.drawText(QRect(QPoint(LabelLeft(), name.top), QPoint(name.right, name.bottom)),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdWString(record->name));
    }
    painter.setClipRect(TimeAreaRect());
    painter.fillRect(TimeAreaRect(), kSingleBackdrop);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    painter.setPen(Qt::darkGray);
    // There are 100 ticks at whole percents of the visible width, and every tenth is long and
    // labelled. "0%" shifts right by half its width plus 2 to stay inside. "100%" is drawn at the
    // 99% tick, 8 px to the left.
    for (int i = 0; i < 100; ++i) {
        const int x = area.left + i * m_model.visibleWidth / 100;
        const bool major = i % 10 == 0;
        painter.drawLine(x, name.top, x, name.top + (major ? 13 : 5));
        auto label = [&](const QString& text, int shift) {
            const int w = metrics.horizontalAdvance(text);
            painter.drawText(QRect(x - w / 2 + shift, name.top + 14, w, 15), Qt::AlignCenter, text);
        };
        if (major)
            label(QStringLiteral("%1%").arg(i), i == 0 ? metrics.horizontalAdvance(QStringLiteral("0%")) / 2 + 2 : 0);
        if (i == 99)
            label(QStringLiteral("100%"), -8);
    }
    if (!record)
        return;
    auto cursor = m_model.cursors.find(record->channel);
    // The cursor is placed within the segment that holds it; with no cursor or no such segment, no
    // line is drawn.
    const UISF_TimeSegment* segment = cursor == m_model.cursors.end() ? nullptr : CTimeLineModel::SegmentAt(*record, cursor->second);
    if (segment) {
        // A cursor before the segment start is drawn at the start, and its label shows the seconds
        // elapsed into the segment.
        const int c = std::max(cursor->second, segment->start);
        const int x = static_cast<int>(static_cast<double>(c - segment->start) / (segment->end - segment->start) *
                                       m_model.visibleWidth);
        painter.setPen(QPen(Qt::darkGray, 2));
        painter.drawLine(area.left + x, name.top, area.left + x, name.top + area.bottom - area.top);
        PaintCursorLabel(painter, x, ToQRect(name), c - segment->start, kSingleLabelBox, false);
    }
    const long long duration = CTimeLineModel::Duration(*record);
    // Cut marks are scaled by the record's whole duration, measured from the cursor's segment
    // start, or from 0 when there is none.
    const long long base = segment ? segment->start : 0;
    PaintCutMarks(painter, base, m_model.singleVirtualWidth, duration, m_model.singleOffset, Qt::darkGray);
}
