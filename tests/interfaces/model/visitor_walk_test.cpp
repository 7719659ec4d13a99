// Walks of the viewer's structure and component node with visitor servants of this process: the
// viewer calls the visitor once per object inside the walk's two-way call, which returns only
// after the last visit has been answered.

#include <chrono>
#include <string>
#include <vector>

#include "host_servants.h"
#include "lmkapp/component_node.h"
#include "lmkapp/structure.h"
#include "lmkapp/view_state_type.h"
#include "support/stand_in_objects.h"
#include "support/viewer_suite.h"

namespace interfaces_test {
namespace {

class VisitorWalk : public support::ViewerSuite<VisitorWalk> {
  public:
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"structure", "lmkapp::Structure"},
                   {"empty", "lmkapp::Structure"},
                   {"mixed", "lmkapp::Structure"},
                   {"node", "lmkapp::ComponentNode"},
                   {"sizes", "lmkapp::PropertyGroupInfo", support::Publish::Never},
                   {"colours", "lmkapp::PropertyGroupInfo", support::Publish::Never},
                   {"exploded", "lmkapp::ViewStateSource", support::Publish::Never},
                   {"custom", "lmkapp::ViewStateSource", support::Publish::Never},
               }) +
               R"(answer sizes GetName -> "Sizes"
answer sizes IsLoaded -> true
answer colours GetName -> "Colours"
answer exploded GetName -> "Exploded"
answer exploded GetType -> 1
answer custom GetName -> "Custom"
answer custom GetType -> 4
on structure Visit__IRlmkapp::PropertyGroupInfoVisitor
    call $0 Visit @sizes
    repeat 2 call $0 Visit @colours
end
on mixed Visit__IRlmkapp::PropertyGroupInfoVisitor
    call $0 Visit null
    call $0 Visit @node
    call $0 Visit @sizes
end
on node Visit__IRlmkapp::ViewStateVisitor
    call $0 Visit @exploded
    call $0 Visit @custom
end
)";
    }
};

struct Walk {
    const char* structure;
    std::vector<std::string> visited;  // as the viewer sends them
    std::vector<std::string> groups;   // what the visitor holds: name and load state, or null
};

std::string Describe(const yu::SmartPtr<lmkapp::PropertyGroupInfo>& group) {
    if (!group) {
        return "null";
    }
    const std::string name = group->GetName().str();
    return group->IsLoaded() ? name + " loaded" : name;
}

TEST_F(VisitorWalk, EveryGroupReachesTheVisitorBeforeTheWalkReturns) {
    const Walk walks[] = {
        {"structure", {"@sizes", "@colours", "@colours"}, {"Sizes loaded", "Colours", "Colours"}},
        {"empty", {}, {}},
        // A null group and an object that is no property group both arrive as null; the
        // visitor is still called and answers.
        {"mixed", {"null", "@node", "@sizes"}, {"null", "null", "Sizes loaded"}},
    };
    // The viewer logs a publication after it has made it, and publishes "node" last: once that
    // line is written, no publication falls inside a walk's transcript.
    ASSERT_TRUE(Viewer().Log().WaitForLine(
        [](const support::LogLine& line) {
            return line.kind == "publish" && !line.fields.empty() && line.fields[0] == "node";
        },
        std::chrono::milliseconds(kTimeoutMs)));
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.structure);
        const auto structure = Published<lmkapp::Structure>(walk.structure);
        ASSERT_TRUE(structure);
        const yu::SmartPtr<PropertyGroupCollector> visitor(new PropertyGroupCollector());
        Manage(*visitor);
        const std::size_t linesBefore = Transcript().size();

        structure->Visit(visitor);

        // Nothing served this process's queue after the call returned: every visit was
        // dispatched while the call waited for its reply.
        ASSERT_EQ(visitor->visits.size(), walk.visited.size());
        std::vector<std::string> expected = {
            "call " + std::string(walk.structure) +
            " lmkapp::Structure Visit__IRlmkapp::PropertyGroupInfoVisitor "
            "<lmkapp::PropertyGroupInfoVisitor>"};
        for (const std::string& group : walk.visited) {
            expected.push_back(
                "send $0 lmkapp::PropertyGroupInfoVisitor Visit__IRlmkapp::PropertyGroupInfo " +
                group);
            expected.push_back("reply Visit__IRlmkapp::PropertyGroupInfo true");
        }
        const std::vector<std::string> transcript = Transcript();
        EXPECT_EQ(std::vector<std::string>(transcript.begin() + linesBefore, transcript.end()),
                  expected);

        // The visited groups outlive the walk: the visitor's references keep their proxies.
        std::vector<std::string> groups;
        for (const auto& group : visitor->visits) {
            groups.push_back(Describe(group));
        }
        EXPECT_EQ(groups, walk.groups);
    }
}

TEST_F(VisitorWalk, ViewStatesKeepTheKindCodeTheViewerSends) {
    const auto node = Published<lmkapp::ComponentNode>("node");
    ASSERT_TRUE(node);
    const yu::SmartPtr<ViewStateCollector> visitor(new ViewStateCollector());
    Manage(*visitor);

    node->Visit(yu::SmartPtr<lmkapp::ViewStateVisitor>(visitor.get()));

    ASSERT_EQ(visitor->visits.size(), 2u);
    ASSERT_TRUE(visitor->visits[0] && visitor->visits[1]);
    EXPECT_EQ(visitor->visits[0]->GetName(), "Exploded");
    EXPECT_EQ(visitor->visits[0]->GetType(), lmkapp::ViewStateType::EXPLODE_STATE);
    EXPECT_EQ(visitor->visits[1]->GetName(), "Custom");
    EXPECT_EQ(static_cast<std::uint32_t>(visitor->visits[1]->GetType()), 4u)
        << "a code outside the kinds passes through";
}

}  // namespace
}  // namespace interfaces_test
