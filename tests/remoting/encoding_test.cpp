// Calls through generated proxies to a real peer process, which decodes them from the
// descriptor tables alone and answers with canned values (echo_peer.cpp).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "descriptor_values.h"
#include "fixture/everything.h"
#include "local_servants.h"
#include "remoting/call.h"
#include "yom/directory.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/message_queue.h"
#include "yp/lm_info.h"
#include "yp/process.h"
#include "yp/trace_capture.h"
#include "yu/timer.h"

namespace remoting_test {
namespace {

namespace canned = remoting_test::canned;

// The diagonal 1, 2, 4 and the position 7, 8, 9 hold no value twice, so a misplaced one shows in
// the peer's text, which reads (1,0,0,0,2,0,0,0,4)(7,8,9).
yg::Location SampleLocation() {
    const float matrix[9] = {1, 0, 0, 0, 2, 0, 0, 0, 4};
    return yg::Location(yg::FMat33(matrix), yg::DPoint3D(7, 8, 9));
}

class Encoding : public testing::Test {
  protected:
    // Builds one messaging setup and one peer process for the whole suite. The exchange must be
    // configured first, because its port is the peer's only argument, and the child is admitted
    // before it is run.
    static void SetUpTestSuite() {
        ASSERT_TRUE(yom::Exchange::ConfigureAsMainExchange(0));
        s_queue = new yom::MessageQueue();
        // The static raw pointers own a reference each, taken here and given back in
        // TearDownTestSuite.
        s_queue->AddReference();
        s_root = new yom::ManagedObject();
        s_root->AddReference();
        s_root->ManageSelf(s_queue, "encoding test", 1);
        s_peer = std::make_unique<yp::Process>();
        yom::Exchange::AdmitChild(*s_peer);
        std::string extension;
        yp::LmInfo::GetExeExtension(extension);
        ASSERT_TRUE(s_peer->Run("./remoting_echo_peer" + extension,
                                {yom::Directory::Instance().GetPort().str()}, nullptr, false, false,
                                false));
        // The peer registers its object some time after its process starts, so an early lookup may
        // find nothing. The loop sleeps at most 200 times 25 ms, about 5 seconds, before the
        // assertion below fails the suite.
        for (int attempt = 0; attempt < 200 && !s_everything; ++attempt) {
            s_everything = yu::DynamicCast<fixture::Everything>(
                s_root->GetDistinguishedObject("fixture::Everything", "echo", 0));
            if (!s_everything) {
                yu::Timer::SleepMilliSeconds(25);
            }
        }
        ASSERT_TRUE(s_everything) << "the echo peer did not publish its object";
    }

    static void TearDownTestSuite() {
        // The proxy is let go while its peer and the exchange still exist. The root goes before
        // the queue that manages it.
        s_everything = nullptr;
        s_peer.reset();
        yom::Exchange::Shutdown();
        yu::ReleaseReference(s_root);
        yu::ReleaseReference(s_queue);
    }

    // GoogleTest builds a new fixture for each test, so the two handles are new each time, while
    // the root that manages them is shared by the suite.
    void SetUp() override {
        s_root->ManageObject(base.get());
        s_root->ManageObject(derived.get());
    }

    fixture::Everything& Peer() { return *s_everything; }

    yu::SmartPtr<LocalBase> base{new LocalBase()};
    yu::SmartPtr<LocalDerived> derived{new LocalDerived()};

  private:
    static yom::MessageQueue* s_queue;
    static yom::ManagedObject* s_root;
    static std::unique_ptr<yp::Process> s_peer;
    // The object behind this proxy keeps state from call to call: the last one-way call and a
    // pending refusal. A test that asks for a refusal must therefore also make the two-way call
    // that uses it up, or the next test gets it.
    static yu::SmartPtr<fixture::Everything> s_everything;
};

yom::MessageQueue* Encoding::s_queue = nullptr;
yom::ManagedObject* Encoding::s_root = nullptr;
std::unique_ptr<yp::Process> Encoding::s_peer;
yu::SmartPtr<fixture::Everything> Encoding::s_everything;

// The peer joins the values it decoded with spaces, so one string checks both values and order.
// 4000000000 does not fit a signed 32-bit integer and 9223372036854775808 is one above the signed
// 64-bit maximum, so a signed reading would come out negative. A true reads as 1.
TEST_F(Encoding, ScalarsAreWrittenInSelectorOrder) {
    EXPECT_EQ(Peer().SendScalars("abc", -5, 4000000000u, -2, 'z', true, 0.5, 0.25f, -1099511627776,
                                 9223372036854775808u),
              "abc -5 4000000000 -2 z 1 0.5 0.25 -1099511627776 9223372036854775808");
}

// A handle is sent as fixture::Base in each case. The object of the derived class still reads as
// fixture::Derived, and offset 1 tells which of its interfaces is meant; the plain base object
// reads as offset 0.
TEST_F(Encoding, HandlesCarryTheOffsetOfTheirInterfaceView) {
    const yg::DPlane plane(yg::DPoint3D(1, 2, 3), yg::DVec3(0, 0, 1));
    const yg::Color color(0.5f, 0.25f, 0.125f, 1.0f);
    // The text starts with a space because the handle's own text goes in front of it. The plane's
    // last part is its constant: for point (1,2,3) and normal (0,0,1) it is -(1*0 + 2*0 + 3*1) =
    // -3.
    const std::string geometry =
        " 7 (1,2,3) (4,5,6) (0.5,0.25,0.125,1) (1,0,0,0,2,0,0,0,4)(7,8,9) (1,2,3)(0,0,1)(-3)";
    struct Case {
        yu::SmartPtr<fixture::Base> handle;
        const char* decoded;
    };
    const Case cases[] = {
        {nullptr, "null"},
        {base.get(), "fixture::Base@0"},
        {yu::SmartPtr<fixture::Base>(derived.get()), "fixture::Derived@1"},
    };
    for (const Case& sent : cases) {
        EXPECT_EQ(Peer().SendComposites(sent.handle, fixture::Kind::Fancy, yg::DPoint3D(1, 2, 3),
                                        yg::DVec3(4, 5, 6), color, SampleLocation(), plane),
                  sent.decoded + geometry);
    }
}

// Ten empty sequences must still give ten pairs of brackets: an empty one is sent as a count of
// zero and keeps its place, otherwise the sequences after it would shift.
TEST_F(Encoding, SequencesAreACountAndTheirElements) {
    EXPECT_EQ(Peer().SendSequences({}, {}, {}, {}, {}, {}, {}, {}, {}, {}),
              "[] [] [] [] [] [] [] [] [] []");
    EXPECT_EQ(Peer().SendSequences({"a", "b"}, {1, -1}, {2u}, {-3}, {'x', 'y'}, {true, false},
                                   {0.5}, {1.5f}, {-4}, {5u}),
              "[a,b] [1,-1] [2] [-3] [x,y] [1,0] [0.5] [1.5] [-4] [5]");
    // A null handle is an element like the others, so it counts towards the length. The empty
    // sequences between filled ones check that reading goes on at the right place after a count of
    // zero.
    EXPECT_EQ(Peer().SendCompositeSequences({nullptr, yu::SmartPtr<fixture::Base>(derived.get())},
                                            {fixture::Kind::Plain}, {yg::DPoint3D(1, 1, 1)}, {}, {},
                                            {SampleLocation()}, {}),
              "[null,fixture::Derived@1] [0] [(1,1,1)] [] [] [(1,0,0,0,2,0,0,0,4)(7,8,9)] []");
}

// The peer writes a canned value for each parameter in table order and then one for the result.
// The variables start with values that differ from the canned ones, so an output that was not
// filled in fails its comparison.
TEST_F(Encoding, OutputsAreReadInSelectorOrderThenTheResult) {
    yu::Symbol text;
    std::int32_t int32 = 0;
    std::uint32_t uint32 = 0;
    std::int16_t int16 = 0;
    char character = 0;
    bool boolean = false;
    double real = 0;
    float single = 0;
    std::int64_t int64 = 0;
    std::uint64_t uint64 = 0;
    EXPECT_TRUE(Peer().GetScalars(text, int32, uint32, int16, character, boolean, real, single,
                                  int64, uint64));
    EXPECT_EQ(text, canned::kString);
    EXPECT_EQ(int32, canned::kInt32);
    EXPECT_EQ(uint32, canned::kUInt32);
    EXPECT_EQ(int16, canned::kInt16);
    EXPECT_EQ(character, canned::kChar);
    EXPECT_EQ(boolean, canned::kBoolean);
    EXPECT_EQ(real, canned::kDouble);
    EXPECT_EQ(single, canned::kFloat);
    EXPECT_EQ(int64, canned::kInt64);
    EXPECT_EQ(uint64, canned::kUInt64);
}

TEST_F(Encoding, CompositeOutputsAndTheirSequences) {
    yu::SmartPtr<fixture::Base> handle;
    fixture::Kind kind = fixture::Kind::Plain;
    yg::DPoint3D point;
    yg::DVec3 vector;
    yg::Color color;
    yg::Location location;
    yg::DPlane plane;
    Peer().GetComposites(handle, kind, point, vector, color, location, plane);
    EXPECT_TRUE(handle);
    EXPECT_EQ(static_cast<std::uint32_t>(kind), canned::kEnum);
    EXPECT_EQ(point, yg::DPoint3D(1, 2, 3));
    EXPECT_EQ(vector, yg::DVec3(4, 5, 6));
    EXPECT_EQ(color, yg::Color(0.5f, 0.25f, 0.125f, 1.0f));
    // The canned matrix holds 1 to 9, so its last element is 9. The position (10, 11, 12) checked
    // next is read correctly only if all nine were taken from the reply.
    EXPECT_EQ(location.GetMat()(2, 2), 9.0f);
    EXPECT_EQ(location.GetPos(), yg::DPoint3D(10, 11, 12));
    EXPECT_EQ(plane.GetConstant(), -3.0);

    // The vector starts with three elements and the reply holds two, the object and a null. A size
    // of 2 shows that the old content is replaced, neither kept nor appended to.
    std::vector<yu::SmartPtr<fixture::Base>> handles{nullptr, nullptr, nullptr};
    std::vector<fixture::Kind> kinds;
    std::vector<yg::DPoint3D> points;
    std::vector<yg::DVec3> vectors;
    std::vector<yg::Color> colors;
    std::vector<yg::Location> locations;
    std::vector<yg::DPlane> planes;
    Peer().GetCompositeSequences(handles, kinds, points, vectors, colors, locations, planes);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_TRUE(handles[0]);
    EXPECT_FALSE(handles[1]);
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_EQ(planes.size(), 2u);
    // This is the last element of the last sequence, so a wrong length or element size earlier in
    // the reply would show up here.
    EXPECT_EQ(planes[1].GetConstant(), -3.0);

    std::vector<yu::Symbol> texts{"stale", "stale", "stale"};
    std::vector<std::int32_t> int32s;
    std::vector<std::uint32_t> uint32s;
    std::vector<std::int16_t> int16s;
    std::vector<char> chars;
    std::vector<bool> booleans;
    std::vector<double> reals;
    std::vector<float> singles;
    std::vector<std::int64_t> int64s;
    std::vector<std::uint64_t> uint64s;
    Peer().GetSequences(texts, int32s, uint32s, int16s, chars, booleans, reals, singles, int64s,
                        uint64s);
    EXPECT_EQ(texts, (std::vector<yu::Symbol>{canned::kString, canned::kString}));
    EXPECT_EQ(booleans, (std::vector<bool>{true, true}));
    EXPECT_EQ(uint64s, (std::vector<std::uint64_t>{canned::kUInt64, canned::kUInt64}));
}

// These calls take no arguments, so the reply holds the result alone, and each type is checked
// without outputs in front of it.
TEST_F(Encoding, EveryResultType) {
    EXPECT_EQ(Peer().GetString(), canned::kString);
    EXPECT_EQ(Peer().GetInt32(), canned::kInt32);
    EXPECT_EQ(Peer().GetUInt32(), canned::kUInt32);
    EXPECT_EQ(Peer().GetInt16(), canned::kInt16);
    EXPECT_EQ(Peer().GetChar(), canned::kChar);
    EXPECT_EQ(Peer().GetBoolean(), canned::kBoolean);
    EXPECT_EQ(Peer().GetDouble(), canned::kDouble);
    EXPECT_EQ(Peer().GetFloat(), canned::kFloat);
    EXPECT_EQ(Peer().GetInt64(), canned::kInt64);
    EXPECT_EQ(Peer().GetUInt64(), canned::kUInt64);
    EXPECT_EQ(static_cast<std::uint32_t>(Peer().GetKind()), canned::kEnum);
    EXPECT_TRUE(Peer().GetBase());
    EXPECT_EQ(Peer().GetColor(), yg::Color(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(Peer().GetPoint(), yg::DPoint3D(1, 2, 3));
    EXPECT_EQ(Peer().GetVector(), yg::DVec3(4, 5, 6));
    EXPECT_EQ(Peer().GetLocation().GetPos(), yg::DPoint3D(10, 11, 12));
    const yg::FBox box = Peer().GetBox();
    EXPECT_EQ(box.low, yg::FPoint3D(1, 2, 3));
    EXPECT_EQ(box.high, yg::FPoint3D(4, 5, 6));
    EXPECT_EQ(Peer().GetPlane().GetConstant(), -3.0);
    EXPECT_EQ(Peer().GetBases().size(), 2u);
    const std::vector<fixture::Entry> entries = Peer().GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The second record is compared because it starts in the right place only when both fields of
    // the first were read.
    EXPECT_EQ(entries[1].name, canned::kString);
    EXPECT_EQ(entries[1].number, canned::kUInt32);
    EXPECT_EQ(Peer().GetTexts().size(), 2u);
}

// The peer's object names fixture::Base as its only interface, so it cannot become a
// fixture::Derived. The call gives null and does not throw.
TEST_F(Encoding, AHandleOfAnotherClassArrivesAsNull) {
    EXPECT_FALSE(Peer().GetDerived());
}

// The peer stores the selector, a space and the decoded arguments of a one-way call. Ping leaves
// that text alone, as only one-way calls change it, so the last call still finds Notify's.
TEST_F(Encoding, OneWayReturnsAtOnceAndTwoWayWithoutOutputsReadsNothing) {
    Peer().Notify(42);
    Peer().Ping();
    EXPECT_EQ(Peer().GetLastNotice(), "Notify__Il 42");
}

TEST_F(Encoding, AReplyOneValueShortThrowsAfterTheEarlierOutputs) {
    std::int32_t first = 0;
    // The starting value 77 shows whether the missing second output was touched. The peer writes
    // only the first, so that one holds -123456 after the throw and this one stays 77.
    std::int32_t second = 77;
    try {
        Peer().GetPairOneShort(first, second);
        ADD_FAILURE() << "no protocol error";
    } catch (const yom::Error& error) {
        // A guard tells it from the messaging library's failures by its kind.
        EXPECT_EQ(error.Kind(), yom::ErrorKind::BadReply);
        // The error is caught by its base class, so the cast checks that the more specific type
        // was thrown.
        EXPECT_NE(dynamic_cast<const remoting::ReplyError*>(&error), nullptr);
        EXPECT_STREQ(error.what(), "ProtocolError extracting return value");
    }
    EXPECT_EQ(first, canned::kInt32);
    EXPECT_EQ(second, 77);
}

// An error answer holds no values: a call without outputs does not look at its reply and
// returns, one with outputs fails as on a short reply. Both are traced as failures.
TEST_F(Encoding, AnErrorAnswerIsTracedAndFailsOnlyACallThatReadsItsReply) {
    // The numbers are those the peer's Refuse switches on. With 4 its handler throws, and the
    // peer's main catches that and enters its message loop again, so later calls are still
    // answered.
    const struct {
        std::int32_t refusal;
        std::string text;
    } cases[] = {{1, "the peer answered: bad method table"},
                 {2, "the peer answered: bad method tag"},
                 {4, "the peer's handler failed"}};
    const yp::ScopedTraceCapture capture("<generated code>/Proxy");
    for (const auto& c : cases) {
        // Clearing at the start of each round leaves only that round's lines to compare below.
        capture->Clear();
        // A refusal holds for one two-way call: the peer resets it before answering. It is
        // therefore asked for again before each of the three calls that must fail.
        Peer().RefuseNext(c.refusal);
        Peer().Ping();
        Peer().RefuseNext(c.refusal);
        EXPECT_THROW(Peer().GetInt32(), remoting::ReplyError) << c.text;
        std::int32_t first = 5;
        std::int32_t second = 6;
        Peer().RefuseNext(c.refusal);
        EXPECT_THROW(Peer().GetPairOneShort(first, second), remoting::ReplyError) << c.text;
        // Unlike a short reply, an error answer has no first value to hand over, so both variables
        // keep what they held.
        EXPECT_EQ(first, 5);
        EXPECT_EQ(second, 6);
        EXPECT_EQ(Peer().GetInt32(), canned::kInt32) << "the next call is answered";

        std::vector<std::string> failures;
        for (const yp::TraceLine& line : capture->Lines()) {
            EXPECT_EQ(line.type, yp::TraceType::Error);
            failures.push_back(line.text);
        }
        // Three lines in the order of the calls: the last GetInt32 was answered and adds none. The
        // name in a line is the selector, so the call with two outputs carries its suffix and the
        // two without parameters have none.
        EXPECT_EQ(failures, (std::vector<std::string>{
                                "Error answer to fixture::Everything::Ping: " + c.text + ".\n",
                                "Error answer to fixture::Everything::GetInt32: " + c.text + ".\n",
                                "Error answer to fixture::Everything::GetPairOneShort__Ol__Ol: " +
                                    c.text + ".\n"}));
    }
}

TEST_F(Encoding, ACountLargerThanTheReplyCanHoldFailsBeforeAllocating) {
    // The reply claims 4294967295 texts and holds none. A ReplyError, not std::bad_alloc, shows
    // that the count is refused before it is used as a size, and the call after it shows that the
    // connection still works.
    EXPECT_THROW(Peer().GetOversizedTexts(), remoting::ReplyError);
    EXPECT_EQ(Peer().GetTexts().size(), 2u);
}

}  // namespace
}  // namespace remoting_test
