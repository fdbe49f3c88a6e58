// Graph and strip-chart operations of the toolkit, over QCustomPlot, and the drawing frames. Updates change
// the plot data at once; drawing is deferred and limited to about 60 frames a second so that it never holds
// up the serial line.
#include "gui/toolkit/toolkit_internal.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>

namespace tk {

namespace {

constexpr int kFrameMs = 16;
constexpr int kFrameDelayMs = 1;

struct CursorRec {
    QCPItemStraightLine* line = nullptr;
    double x = 0.0;
    double y = 0.0;
};

struct RectRec {
    QCPItemRect* item = nullptr;
    RectItem geometry{};
};

// What the toolkit keeps of a graph, on the graph itself: it goes with the graph.
class GraphRec : public QObject {
  public:
    using QObject::QObject;
    std::map<int, QCPGraph*> plots;
    int nextHandle = 1;
    std::vector<RectRec> rects; // the backdrop, when it is shown, comes first
    // Rectangles taken off the graph, hidden, for the next ones drawn: a live display redraws its
    // rectangles for every reply.
    std::vector<QCPItemRect*> spareRects;
    // The backdrop rectangle (kept once made) and whether it is shown, as the first of `rects`.
    QCPItemRect* backdrop = nullptr;
    bool hasBackdrop = false;
    std::map<int, CursorRec> cursors;
    // Strip chart
    int traces = 0;
    int pointsPerScreen = 101;
    std::vector<std::deque<double>> stripData;
    std::vector<std::uint32_t> traceColors;
    std::vector<QCPGraph*> traceGraphs;
    bool dirty = false; // waits for the next frame
};

constexpr const char* kGraphRecord = "tkGraphRecord";
constexpr const char* kFrames = "tkFrames";

GraphRec& Rec(QCustomPlot* plot) {
    if (auto* rec = RecordOn<GraphRec>(plot, kGraphRecord))
        return *rec;
    GraphRec& rec = AttachRecord<GraphRec>(plot, kGraphRecord);
    // Data and items are drawn without antialiasing, and lines as fast polylines: a live graph is redrawn
    // tens of times a second while the serial line waits for the tool.
    plot->setNotAntialiasedElements(QCP::aePlottables | QCP::aeItems);
    plot->setPlottingHint(QCP::phFastPolylines, true);
    return rec;
}

// ---- frames ----
// Each window draws in frames of its own. A change asks for a frame. When the last frame is at least a frame
// time old, the frame runs in the event processing a moment later: the caller's work is done by then (a live
// mode has its next request on the line), so the drawing overlaps the wait for the answer. A younger request
// waits for the next change after the frame time; a fallback timer draws the last changes when none comes.
// Many changes cost one drawing. A window drawn in frames also holds back its repaints until the next frame.
class Frames : public QObject {
  public:
    explicit Frames(QWidget* window) : QObject(window), window_(window) {
        for (QTimer* t : {&post_, &fallback_}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
            connect(t, &QTimer::timeout, this, &Frames::run);
        }
    }

    // The frames of `window`, made at the first need.
    static Frames& Of(QWidget* window) {
        if (auto* f = RecordOn<Frames>(window, kFrames))
            return *f;
        return AttachRecord<Frames>(window, kFrames);
    }

    void replotLater(QCustomPlot* plot) {
        dirtyPlots_.emplace_back(plot);
        requestFrame();
    }
    void holdRepaints(bool hold) {
        holdingRepaints_ = hold;
        repaintHeld_ = false;
        if (hold)
            window_->installEventFilter(this);
        else
            window_->removeEventFilter(this);
    }
    void requestFrame() {
        if (post_.isActive() || drawing_)
            return;
        const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMs;
        if (since >= kFrameMs) {
            // A millisecond on: a loop that processes pending events once and then writes its next request
            // (video mode) has the request on the line before the drawing starts.
            post_.start(kFrameDelayMs);
        } else if (!fallback_.isActive()) {
            fallback_.start(static_cast<int>(2 * kFrameMs - since));
        }
    }
    long replots() const { return replots_; }
    const FrameStats& stats() const { return stats_; }

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (obj != window_ || ev->type() != QEvent::UpdateRequest || drawing_ || !holdingRepaints_)
            return false;
        repaintHeld_ = true;
        requestFrame();
        return true;
    }

  private:
    void run() {
        QElapsedTimer took;
        took.start();
        post_.stop();
        fallback_.stop();
        sinceFrame_.start();
        drawing_ = true;
        std::vector<QPointer<QCustomPlot>> plots;
        plots.swap(dirtyPlots_);
        for (const QPointer<QCustomPlot>& plot : plots) {
            if (!plot)
                continue;
            Rec(plot).dirty = false;
            ++replots_;
            plot->replot(QCustomPlot::rpQueuedRefresh);
        }
        if (repaintHeld_) {
            repaintHeld_ = false;
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window_, &request);
        }
        QCoreApplication::sendPostedEvents(window_, QEvent::UpdateRequest);
        drawing_ = false;
        const double seconds = static_cast<double>(took.nsecsElapsed()) * 1e-9;
        ++stats_.frames;
        stats_.seconds += seconds;
        stats_.longestSeconds = std::max(stats_.longestSeconds, seconds);
    }

    QWidget* window_;
    QElapsedTimer sinceFrame_;
    bool drawing_ = false;
    bool holdingRepaints_ = false;
    bool repaintHeld_ = false;
    // The frame asked for a moment after a change, and the one that draws the last changes.
    QTimer post_;
    QTimer fallback_;
    std::vector<QPointer<QCustomPlot>> dirtyPlots_;
    long replots_ = 0;
    FrameStats stats_;
};

// Every change asks again: one that comes a frame time after the last frame draws it a moment later, rather
// than when the fallback for an earlier, younger change fires.
void ScheduleReplot(QCustomPlot* plot) {
    GraphRec& rec = Rec(plot);
    Frames& frames = Frames::Of(plot->window());
    if (!rec.dirty) {
        rec.dirty = true;
        frames.replotLater(plot);
    } else {
        frames.requestFrame();
    }
}

int AddPlot(QCustomPlot* plot, const QVector<double>& xs, const QVector<double>& ys, std::uint32_t color,
            int lineWidth) {
    GraphRec& rec = Rec(plot);
    QCPGraph* g = plot->addGraph();
    g->setPen(QPen(ToColor(color), lineWidth));
    g->setData(xs, ys, true);
    const int handle = rec.nextHandle++;
    rec.plots[handle] = g;
    ScheduleReplot(plot);
    return handle;
}

void RebuildStripGraphs(QCustomPlot* plot, GraphRec& rec) {
    for (QCPGraph* g : rec.traceGraphs)
        plot->removeGraph(g);
    rec.traceGraphs.clear();
    rec.stripData.resize(static_cast<std::size_t>(rec.traces));
    rec.traceColors.resize(static_cast<std::size_t>(rec.traces), 0x000000);
    for (int t = 0; t < rec.traces; ++t) {
        QCPGraph* g = plot->addGraph();
        g->setPen(QPen(ToColor(rec.traceColors[static_cast<std::size_t>(t)])));
        rec.traceGraphs.push_back(g);
    }
}

void RefreshStripTrace(GraphRec& rec, int trace) {
    const auto& data = rec.stripData[static_cast<std::size_t>(trace)];
    QVector<double> xs, ys;
    xs.reserve(static_cast<int>(data.size()));
    ys.reserve(static_cast<int>(data.size()));
    const int offset = rec.pointsPerScreen - static_cast<int>(data.size());
    int i = 0;
    for (double v : data) {
        xs << offset + i++;
        ys << v;
    }
    rec.traceGraphs[static_cast<std::size_t>(trace)]->setData(xs, ys, true);
}

} // namespace

int PlotXY(QCustomPlot* plot, const double* x, const double* y, int count, std::uint32_t color,
           int lineWidth) {
    if (!plot || count < 0)
        return -1;
    QVector<double> xs(x, x + count), ys(y, y + count);
    return AddPlot(plot, xs, ys, color, lineWidth);
}

int PlotXYU16(QCustomPlot* plot, const double* x, const std::uint16_t* y, int count, std::uint32_t color,
              int lineWidth) {
    if (!plot || count < 0)
        return -1;
    QVector<double> xs(x, x + count), ys(count);
    for (int i = 0; i < count; ++i)
        ys[i] = y[i];
    return AddPlot(plot, xs, ys, color, lineWidth);
}

int PlotRectangle(QCustomPlot* plot, double x1, double y1, double x2, double y2, std::uint32_t frameColor,
                  std::uint32_t fillColor) {
    if (!plot)
        return -1;
    GraphRec& rec = Rec(plot);
    QCPItemRect* item = nullptr;
    if (!rec.spareRects.empty()) {
        item = rec.spareRects.back();
        rec.spareRects.pop_back();
        item->setVisible(true);
    } else {
        item = new QCPItemRect(plot);
        item->setLayer("background");
    }
    item->topLeft->setCoords(std::min(x1, x2), std::max(y1, y2));
    item->bottomRight->setCoords(std::max(x1, x2), std::min(y1, y2));
    item->setPen(QPen(ToColor(frameColor)));
    item->setBrush(QBrush(ToColor(fillColor)));
    rec.rects.push_back({item, {x1, y1, x2, y2, frameColor, fillColor}});
    ScheduleReplot(plot);
    return static_cast<int>(rec.rects.size());
}

void PlotBackdropRectangle(QCustomPlot* plot, double x1, double y1, double x2, double y2,
                           std::uint32_t frameColor, std::uint32_t fillColor) {
    if (!plot)
        return;
    GraphRec& rec = Rec(plot);
    if (rec.hasBackdrop)
        rec.rects.erase(rec.rects.begin());
    if (!rec.backdrop) {
        // A layer of its own below the one the other rectangles use.
        if (!plot->layer("backdrop"))
            plot->addLayer("backdrop", plot->layer("background"), QCustomPlot::limBelow);
        rec.backdrop = new QCPItemRect(plot);
        rec.backdrop->setLayer("backdrop");
    }
    QCPItemRect* item = rec.backdrop;
    item->topLeft->setCoords(std::min(x1, x2), std::max(y1, y2));
    item->bottomRight->setCoords(std::max(x1, x2), std::min(y1, y2));
    item->setPen(QPen(ToColor(frameColor)));
    item->setBrush(QBrush(ToColor(fillColor)));
    item->setVisible(true);
    rec.rects.insert(rec.rects.begin(), {item, {x1, y1, x2, y2, frameColor, fillColor}});
    rec.hasBackdrop = true;
    ScheduleReplot(plot);
}

void DeleteGraphPlot(QCustomPlot* plot, int plotHandle) {
    if (!plot)
        return;
    GraphRec& rec = Rec(plot);
    if (plotHandle == -1) {
        for (auto& [handle, g] : rec.plots)
            plot->removeGraph(g);
        rec.plots.clear();
        for (auto& r : rec.rects) {
            r.item->setVisible(false);
            if (r.item != rec.backdrop) // the backdrop keeps its own layer for the next one
                rec.spareRects.push_back(r.item);
        }
        rec.rects.clear();
        rec.hasBackdrop = false;
    } else if (auto it = rec.plots.find(plotHandle); it != rec.plots.end()) {
        plot->removeGraph(it->second);
        rec.plots.erase(it);
    }
    ScheduleReplot(plot);
}

int GraphPlotCount(QCustomPlot* plot) {
    return plot ? static_cast<int>(Rec(plot).plots.size()) : 0;
}

std::vector<RectItem> GraphRectangles(QCustomPlot* plot) {
    std::vector<RectItem> out;
    if (plot)
        for (const auto& r : Rec(plot).rects)
            out.push_back(r.geometry);
    return out;
}

std::vector<PlotData> GraphPlots(QCustomPlot* plot) {
    std::vector<PlotData> out;
    if (!plot)
        return out;
    for (const auto& [handle, g] : Rec(plot).plots) {
        PlotData d;
        for (const QCPGraphData& point : *g->data()) {
            d.x.push_back(point.key);
            d.y.push_back(point.value);
        }
        const QColor c = g->pen().color();
        d.color = (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
                  static_cast<std::uint32_t>(c.blue());
        d.lineWidth = g->pen().width();
        out.push_back(std::move(d));
    }
    return out;
}

void SetGraphCursor(QCustomPlot* plot, int cursor, double x, double y) {
    if (!plot)
        return;
    CursorRec& c = Rec(plot).cursors[cursor];
    if (!c.line) {
        c.line = new QCPItemStraightLine(plot);
        static const std::uint32_t colors[] = {0x0000FF, 0x000000, 0x000000};
        c.line->setPen(QPen(ToColor(colors[(cursor - 1 + 3) % 3]), 1, Qt::DashLine));
    }
    c.x = x;
    c.y = y;
    c.line->point1->setCoords(x, 0.0);
    c.line->point2->setCoords(x, 1.0);
    ScheduleReplot(plot);
}

bool GetGraphCursor(QCustomPlot* plot, int cursor, double* x, double* y) {
    if (!plot)
        return false;
    auto& cursors = Rec(plot).cursors;
    auto it = cursors.find(cursor);
    if (it == cursors.end())
        return false;
    *x = it->second.x;
    *y = it->second.y;
    return true;
}

void SetAxisRange(QCustomPlot* plot, Axis axis, bool manual, double minimum, double maximum) {
    if (!plot)
        return;
    QCPAxis* a = axis == AXIS_X ? plot->xAxis : plot->yAxis;
    if (manual)
        a->setRange(minimum, maximum);
    else
        a->rescale(true);
    ScheduleReplot(plot);
}

void SetAxisTickStep(QCustomPlot* plot, Axis axis, double step) {
    if (!plot || step <= 0.0)
        return;
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(step);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    (axis == AXIS_X ? plot->xAxis : plot->yAxis)->setTicker(ticker);
    ScheduleReplot(plot);
}

void GetAxisRange(QCustomPlot* plot, Axis axis, double* minimum, double* maximum) {
    if (!plot)
        return;
    const QCPRange r = (axis == AXIS_X ? plot->xAxis : plot->yAxis)->range();
    *minimum = r.lower;
    *maximum = r.upper;
}

void SetStripTraces(QCustomPlot* plot, int traces) {
    if (!plot || traces < 0)
        return;
    GraphRec& rec = Rec(plot);
    if (rec.traces == traces && static_cast<int>(rec.traceGraphs.size()) == traces)
        return;
    rec.traces = traces;
    RebuildStripGraphs(plot, rec);
    plot->xAxis->setRange(0, rec.pointsPerScreen - 1);
    ScheduleReplot(plot);
}

int GetStripTraces(QCustomPlot* plot) {
    return plot ? Rec(plot).traces : 0;
}

void SetTraceColor(QCustomPlot* plot, int trace, std::uint32_t rgb) {
    if (!plot)
        return;
    GraphRec& rec = Rec(plot);
    const int t = trace - 1;
    if (t < 0 || t >= rec.traces)
        return;
    rec.traceColors[static_cast<std::size_t>(t)] = rgb;
    rec.traceGraphs[static_cast<std::size_t>(t)]->setPen(QPen(ToColor(rgb)));
    ScheduleReplot(plot);
}

std::uint32_t GetTraceColor(QCustomPlot* plot, int trace) {
    if (!plot)
        return 0;
    GraphRec& rec = Rec(plot);
    const int t = trace - 1;
    return t >= 0 && t < rec.traces ? rec.traceColors[static_cast<std::size_t>(t)] : 0;
}

void SetTraceVisible(QCustomPlot* plot, int trace, bool visible) {
    if (!plot)
        return;
    GraphRec& rec = Rec(plot);
    const int t = trace - 1;
    if (t >= 0 && t < rec.traces)
        rec.traceGraphs[static_cast<std::size_t>(t)]->setVisible(visible);
    ScheduleReplot(plot);
}

void PlotStripChart(QCustomPlot* plot, const double* values, int count) {
    if (!plot)
        return;
    GraphRec& rec = Rec(plot);
    if (rec.traces <= 0)
        return;
    const auto keep = static_cast<std::size_t>(rec.pointsPerScreen);
    for (int i = 0; i < count; ++i) {
        auto& data = rec.stripData[static_cast<std::size_t>(i % rec.traces)];
        data.push_back(values[i]);
        if (data.size() > keep)
            data.pop_front();
    }
    for (int t = 0; t < rec.traces; ++t)
        RefreshStripTrace(rec, t);
    ScheduleReplot(plot);
}

void SetStripPointsPerScreen(QCustomPlot* plot, int points) {
    if (!plot || points < 2)
        return;
    GraphRec& rec = Rec(plot);
    rec.pointsPerScreen = points;
    for (auto& data : rec.stripData)
        while (data.size() > static_cast<std::size_t>(points))
            data.pop_front();
    plot->xAxis->setRange(0, points - 1);
    ScheduleReplot(plot);
}

std::vector<double> StripTraceData(QCustomPlot* plot, int trace) {
    if (!plot)
        return {};
    GraphRec& rec = Rec(plot);
    const int t = trace - 1;
    if (t < 0 || t >= rec.traces)
        return {};
    const auto& d = rec.stripData[static_cast<std::size_t>(t)];
    return {d.begin(), d.end()};
}

long GraphReplotCount(QWidget* window) {
    return window ? Frames::Of(window).replots() : 0;
}

FrameStats GraphFrameStats(QWidget* window) {
    return window ? Frames::Of(window).stats() : FrameStats{};
}

void DrawInFrames(QWidget* window) {
    // The style caches each control's drawn frame under its palette's key. A display whose colour follows
    // the measured value gets a new palette, and so a new key, at every change of colour, and the cache
    // keeps growing past any limit (its keys are not counted, and emptying it does not drop them): run
    // mode grew the heap by 11 bytes a cycle. Without the cache a frame costs about 0.3 ms more.
    QPixmapCache::setCacheLimit(0);
    Frames::Of(window).holdRepaints(true);
}

void StopDrawingInFrames(QWidget* window) {
    Frames::Of(window).holdRepaints(false);
}

} // namespace tk
