// The 2D engine against the viewer: its one-way methods leave before the viewer has handled
// them, its overloads keep their own tags, and a reply is read out-parameters first and the
// Boolean last, so that a reply ending early fails after the values before the end were kept.

#include <string>
#include <vector>

#include "host_servants.h"
#include "lmkapp/structure.h"
#include "lmkapp/zeda_engine.h"
#include "remoting/call.h"
#include "support/stand_in_objects.h"
#include "support/viewer_suite.h"
#include "yom/error.h"
#include "yom/proxy_object.h"

namespace interfaces_test {
namespace {

class ZedaEngineCalls : public support::ViewerSuite<ZedaEngineCalls> {
  public:
    // The viewer handles CloseFile by calling back a visitor of this process, which "keeper"
    // kept, and waits for that call's answer.
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"zeda", "lmkapp::ZedaEngine"},
                   {"keeper", "lmkapp::Structure"},
                   {"group", "lmkapp::PropertyGroupInfo", support::Publish::Never},
               }) +
               R"(answer zeda GetViewPortName -> "front" 3 false
answer zeda GetObjectTip__IS__OS -> "by name" true
answer zeda GetObjectTip__Il__IS__OS -> "by index" false
answer zeda SetObjectTip__IS__IS -> true
answer zeda SetObjectTipStyle__IS__Is__Is__Is__Is__Is -> true
on keeper Visit__IRlmkapp::PropertyGroupInfoVisitor
    keep probe $0
end
on zeda CloseFile
    call probe Visit @group
end
)";
    }
};

TEST_F(ZedaEngineCalls, OneWayMethodsReturnBeforeTheViewerHasHandledThem) {
    const auto zeda = Published<lmkapp::ZedaEngine>("zeda");
    const auto keeper = Published<lmkapp::Structure>("keeper");
    ASSERT_TRUE(zeda && keeper);
    const yu::SmartPtr<PropertyGroupCollector> probe(new PropertyGroupCollector());
    Manage(*probe);
    keeper->Visit(probe);

    zeda->CloseFile();
    zeda->DoPrint(1, -2, 3, 0.5);

    // The viewer's handling of CloseFile waits on the probe, which only this thread serves:
    // either call, had it waited for a reply, would have served the probe meanwhile.
    EXPECT_TRUE(probe->visits.empty());
    EXPECT_TRUE(ServeUntil([&] { return probe->visits.size() == 1; }));
    EXPECT_EQ(WaitForCalls(3), (std::vector<std::string>{
                                   "keeper Visit__IRlmkapp::PropertyGroupInfoVisitor "
                                   "<lmkapp::PropertyGroupInfoVisitor>",
                                   "zeda CloseFile",
                                   "zeda DoPrint__Is__Is__Is__Id 1 -2 3 0.5",
                               }));
}

TEST_F(ZedaEngineCalls, OverloadsKeepTheirTagsAndReadTheirOwnReplies) {
    const auto zeda = Published<lmkapp::ZedaEngine>("zeda");
    ASSERT_TRUE(zeda);

    yu::Symbol byName;
    EXPECT_TRUE(zeda->GetObjectTip("part-1", byName));
    EXPECT_EQ(byName, "by name");
    yu::Symbol byIndex;
    EXPECT_FALSE(zeda->GetObjectTip(7, "part-1", byIndex));
    EXPECT_EQ(byIndex, "by index");
    EXPECT_FALSE(zeda->SetObjectTip(7, "part-1", "tip"));
    EXPECT_TRUE(zeda->SetObjectTip("part-1", "tip"));
    EXPECT_FALSE(zeda->SetObjectTipStyle("bold", 1, -2, 3));
    EXPECT_TRUE(zeda->SetObjectTipStyle("bold", 1, -2, 3, -32768, 32767));

    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{
                  "zeda GetObjectTip__IS__OS \"part-1\"",
                  "zeda GetObjectTip__Il__IS__OS 7 \"part-1\"",
                  "zeda SetObjectTip__Il__IS__IS 7 \"part-1\" \"tip\"",
                  "zeda SetObjectTip__IS__IS \"part-1\" \"tip\"",
                  "zeda SetObjectTipStyle__IS__Is__Is__Is \"bold\" 1 -2 3",
                  "zeda SetObjectTipStyle__IS__Is__Is__Is__Is__Is \"bold\" 1 -2 3 -32768 32767",
              }));
}

TEST_F(ZedaEngineCalls, OutputsAreReadInSelectorOrderThenTheBoolean) {
    const auto zeda = Published<lmkapp::ZedaEngine>("zeda");
    ASSERT_TRUE(zeda);
    yu::Symbol name;
    std::int32_t number = -1;

    EXPECT_FALSE(zeda->GetViewPortName(2, name, number));

    EXPECT_EQ(name, "front");
    EXPECT_EQ(number, 3) << "the proxy writes its outputs whatever the result";
    EXPECT_EQ(LoggedCalls(), std::vector<std::string>{"zeda GetViewPortName__Il__OS__Ol 2"});
}

// The viewer always answers every value of a method. The call below is GetViewPortName's call
// made by the machinery that every proxy method uses, expecting one value more than the reply
// holds: the reply ends early for it.
TEST_F(ZedaEngineCalls, AReplyThatEndsEarlyFailsAfterTheValuesBeforeTheEnd) {
    const auto zeda = Published<lmkapp::ZedaEngine>("zeda");
    ASSERT_TRUE(zeda);
    auto& proxy = dynamic_cast<yom::ProxyObject&>(*zeda);
    constexpr int kGetViewPortName = 34;
    yu::Symbol name;
    std::int32_t number = -1;
    bool flag = true;

    try {
        remoting::CallRemote<bool>(proxy, kGetViewPortName, remoting::kTwoWay, std::int32_t{2},
                                   name, number, flag);
        ADD_FAILURE() << "the short reply was accepted";
    } catch (const remoting::ReplyError& error) {
        EXPECT_EQ(error.Kind(), yom::ErrorKind::BadReply);
        EXPECT_STREQ(error.what(), "ProtocolError extracting return value");
    }

    EXPECT_EQ(name, "front");
    EXPECT_EQ(number, 3);
    EXPECT_FALSE(flag) << "the reply's last value went into the last output";
}

}  // namespace
}  // namespace interfaces_test
