// The marker observer: each change notice of a marker becomes one report of the marker's
// geometry as it was noticed, delivered from the queue's next turn and never inside the notice;
// beyond its bound the newest change takes the place of the last one waiting.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lmkapp/bounding_markup.h"
#include "report_link.h"
#include "session/recording_plugin_actions.h"
#include "session/servants/observers.h"
#include "support/host_exchange.h"
#include "support/report_line.h"
#include "yom/message_writer.h"
#include "yp/trace_capture.h"

namespace servants_test {
namespace {

constexpr std::uint32_t kBox = 0;
constexpr std::uint32_t kSphere = 1;
constexpr char kChanged = 3;

// A marker of this process that the test moves as a user's drag moves the viewer's; it counts
// how often its kind is asked for.
class MovedMarker final : public lmkapp::BoundingMarkup {
  public:
    explicit MovedMarker(std::uint32_t type) : m_type(type) {}

    void SetCenter(const yg::DPoint3D& centre) override { m_centre = centre; }
    yg::DPoint3D GetCenter() override { return m_centre; }
    yg::DVec3 GetDimensions() override { return m_dimensions; }
    void SetDimensions(const yg::DVec3& dimensions) override { m_dimensions = dimensions; }
    double GetRadius() override { return m_radius; }
    void SetRadius(double radius) override { m_radius = radius; }
    void SetTransparency(float) override {}
    float GetTransparency() override { return 0.0f; }
    void SetColor(const yg::Color&) override {}
    yg::Color GetColor() override { return yg::Color(); }
    std::uint32_t GetType() override {
        ++typeQueries;
        return m_type;
    }
    void SetDraggable(bool) override {}
    void UpdateMarkup(const yg::DPoint3D&, const yg::DVec3&, const yg::Color&, float) override {}
    bool RegisterObserver(std::int32_t, std::int32_t) override { return true; }
    bool UnregisterObserver(std::int32_t, std::int32_t) override { return true; }

    int typeQueries = 0;

  private:
    std::uint32_t m_type;
    yg::DPoint3D m_centre;
    yg::DVec3 m_dimensions;
    double m_radius = 0.0;
};

// A receiver that runs a step of the test on each box report it records, as a host callback
// that waits for the viewer lets the viewer's next notices in.
class SteppingReceiver final : public RecordingLmPluginActions {
  public:
    void OnBoundingBoxUpdate(long markerId, double minX, double minY, double minZ, double maxX,
                             double maxY, double maxZ) override {
        RecordingLmPluginActions::OnBoundingBoxUpdate(markerId, minX, minY, minZ, maxX, maxY, maxZ);
        if (step) {
            step();
        }
    }

    std::function<void()> step;
};

std::string BoxReport(std::int32_t id, double x) {
    return support::ReportLine("OnBoundingBoxUpdate", id, x - 1, -1, -1, x + 1, 1, 1);
}

class MarkerObserverTest : public ::testing::Test {
  protected:
    // An observer of the marker, reporting to the receiver, managed by this process's root.
    yu::SmartPtr<lmplugin::MarkerObserver> Observe(const yu::SmartPtr<MovedMarker>& marker,
                                                   std::int32_t id, ReportLink& link) {
        const yu::SmartPtr<lmplugin::MarkerObserver> observer(
            new lmplugin::MarkerObserver(link.Owner(), marker.get(), id));
        EXPECT_TRUE(m_host.Root().ManageObject(observer.get()));
        return observer;
    }

    // A notice of the kind, as the viewer's notification reaches the observer.
    static void Notice(lmplugin::MarkerObserver& observer, char kind = kChanged) {
        yom::MessageWriter writer = observer.StartNewMessage(0);
        writer.PushCharValue(kind);
        writer.ClearNeedsReplyFlag();
        observer.HandleNotification(writer.FinaliseMessage());
    }

    // Moves a box of size 2 to (x, 0, 0) and tells the observer.
    static void Move(MovedMarker& marker, lmplugin::MarkerObserver& observer, double x) {
        marker.SetCenter(yg::DPoint3D(x, 0, 0));
        Notice(observer);
    }

    // Serves the queue until the receiver has at least count reports, then a few turns more.
    bool ServeFor(const RecordingLmPluginActions& receiver, std::size_t count) {
        for (int turn = 0; turn < 100000 && receiver.Lines().size() < count; ++turn) {
            m_host.Serve(0);
        }
        for (int turn = 0; turn < 3; ++turn) {
            m_host.Serve(0);
        }
        return receiver.Lines().size() >= count;
    }

    support::HostExchange m_host;
};

TEST_F(MarkerObserverTest, ChangesAreReportedFromTheNextTurnAsTheyWereNoticed) {
    yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:3");
    RecordingLmPluginActions receiver;
    ReportLink link(receiver);
    const yu::SmartPtr<MovedMarker> box(new MovedMarker(kBox));
    box->SetDimensions(yg::DVec3(2, 4, 6));
    const yu::SmartPtr<MovedMarker> ball(new MovedMarker(kSphere));
    ball->SetRadius(1.5);
    const auto boxObserver = Observe(box, 4, link);
    const auto ballObserver = Observe(ball, 5, link);

    box->SetCenter(yg::DPoint3D(1, 2, 3));
    Notice(*boxObserver);
    for (const char kind : {1, 2, 4}) {
        Notice(*boxObserver, kind);
    }
    box->SetCenter(yg::DPoint3D(5, 5, 5));
    Notice(*boxObserver);
    ball->SetCenter(yg::DPoint3D(4, 5, 6));
    Notice(*ballObserver);
    EXPECT_TRUE(receiver.Lines().empty()) << "nothing inside the viewer's notices";
    EXPECT_EQ(box->typeQueries, 2) << "a notice of another kind asks nothing";

    ASSERT_TRUE(ServeFor(receiver, 3));
    EXPECT_EQ(receiver.Lines(), (std::vector<std::string>{
                                    support::ReportLine("OnBoundingBoxUpdate", 4, 0, 0, 0, 2, 4, 6),
                                    support::ReportLine("OnBoundingBoxUpdate", 4, 4, 3, 2, 6, 7, 8),
                                    support::ReportLine("OnSphereUpdate", 5, 4, 5, 6, 1.5)}));
    EXPECT_TRUE(trace->Texts("lmplugin", "LmPluginManager").empty());
}

// A drag of one marker noticed faster than the host's queue turns: the bound keeps the first
// changes and the newest, so that the drag ends where the marker is.
TEST_F(MarkerObserverTest, ADragBeyondTheBoundEndsWithTheMarkersFinalGeometry) {
    constexpr std::size_t kLimit = lmplugin::MarkerObserver::kUpdateLimit;
    constexpr int kMoves = static_cast<int>(kLimit) + 500;
    yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:3");
    RecordingLmPluginActions receiver;
    ReportLink link(receiver);
    const yu::SmartPtr<MovedMarker> box(new MovedMarker(kBox));
    box->SetDimensions(yg::DVec3(2, 2, 2));
    const auto observer = Observe(box, 4, link);

    for (int move = 0; move < kMoves; ++move) {
        Move(*box, *observer, move);
    }

    ASSERT_TRUE(ServeFor(receiver, kLimit));
    const std::vector<std::string>& lines = receiver.Lines();
    ASSERT_EQ(lines.size(), kLimit);
    EXPECT_EQ(lines.front(), BoxReport(4, 0));
    EXPECT_EQ(lines[kLimit - 2], BoxReport(4, kLimit - 2));
    EXPECT_EQ(lines.back(), BoxReport(4, kMoves - 1)) << "the final geometry";
    EXPECT_EQ(trace->Texts("lmplugin", "LmPluginManager"),
              std::vector<std::string>{"Changes of marker 4 cut by its bound: 1000 notices kept, "
                                       "500 dropped"});
}

// A host callback that waits for the viewer lets the viewer's next notices in while a full
// queue is being delivered: a change noticed during the last report is reported in the same pass.
TEST_F(MarkerObserverTest, AChangeNoticedWhileAFullQueueIsDeliveredIsReportedToo) {
    constexpr std::size_t kLimit = lmplugin::MarkerObserver::kUpdateLimit;
    SteppingReceiver receiver;
    ReportLink link(receiver);
    const yu::SmartPtr<MovedMarker> box(new MovedMarker(kBox));
    box->SetDimensions(yg::DVec3(2, 2, 2));
    const auto observer = Observe(box, 6, link);
    for (std::size_t move = 0; move < kLimit; ++move) {
        Move(*box, *observer, static_cast<double>(move));
    }
    receiver.step = [&] {
        if (receiver.Lines().size() == kLimit) {
            Move(*box, *observer, -1);
        }
    };

    ASSERT_TRUE(ServeFor(receiver, kLimit + 1));
    EXPECT_EQ(receiver.Lines().size(), kLimit + 1);
    EXPECT_EQ(receiver.Lines()[kLimit - 1], BoxReport(6, kLimit - 1));
    EXPECT_EQ(receiver.Lines().back(), BoxReport(6, -1));
}

}  // namespace
}  // namespace servants_test
