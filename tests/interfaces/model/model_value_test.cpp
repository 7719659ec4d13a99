// Values of the content-model interfaces on the wire, as the viewer decodes what the proxies send
// and as the proxies read what it answers: enumerations as UInt32, records in sequences, texts,
// characters, wide integers, placements, and out-parameters before the result.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host_servants.h"
#include "lmkapp/component_instance.h"
#include "lmkapp/component_node.h"
#include "lmkapp/geometry.h"
#include "lmkapp/geometry_reference.h"
#include "lmkapp/geometry_type.h"
#include "lmkapp/instance.h"
#include "lmkapp/orientation_type.h"
#include "lmkapp/orientations.h"
#include "lmkapp/property.h"
#include "lmkapp/relationship.h"
#include "lmkapp/selection_controller.h"
#include "lmkapp/selection_item.h"
#include "lmkapp/shape_source.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/structure.h"
#include "lmkapp/world.h"
#include "support/stand_in_objects.h"
#include "support/viewer_suite.h"

namespace interfaces_test {
namespace {

// Checks single values crossing between this process's proxies and the viewer, in both directions.
// The scenario declares the objects and their canned replies, and each test fetches the proxies it
// needs by name. Tests of sent values make their calls from a table and compare the logged text
// with a list built in the same order; tests of received values call a getter and compare what it
// returned or filled in. The replies are fixed per object and selector, so a changed answer must
// be matched in the test that reads it.
class ModelValues : public support::ViewerSuite<ModelValues> {
  public:
    // A reply lists the outputs first and the result last: "4000000000 false" for GetType fills
    // the caller's variable with 4000000000 and then returns false. That number lies above
    // 2147483647, so reading it as a signed 32-bit value would give -294967296, and a wrong
    // signedness cannot pass unnoticed.
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"orientations", "lmkapp::Orientations"},
                   {"view", "lmkapp::ShapeView"},
                   {"geometry", "lmkapp::Geometry"},
                   {"property", "lmkapp::Property"},
                   {"world", "lmkapp::World"},
                   {"structure", "lmkapp::Structure"},
                   {"parts", "lmkapp::ComponentInstance"},
                   {"node", "lmkapp::ComponentNode"},
                   {"inst", "lmkapp::Instance"},
                   {"selection", "lmkapp::SelectionController"},
                   {"item", "lmkapp::SelectionItem"},
               }) +
               R"(answer geometry GetReferences -> [("hole" 1) ("" 4294967295)]
answer geometry GetReferrers -> []
answer geometry GetType -> 4000000000 false
answer geometry GetID -> "edge-7" true
answer property GetValue -> "12 mm" false
answer world GetModifyMarkupURL -> ""
answer parts GetRelationship -> 4000000000
answer inst GetAbsoluteLocation -> (1 2 3 4 5 6 7 8 9 10.5 -20 30)
)";
    }
};

// The log shows an enumeration as a bare number, so this test ties DEF, USR and CAD to 0, 1 and 2.
// Reordering the enumerators would change what the viewer receives and fail here.
TEST_F(ModelValues, OrientationTypesTravelAsTheirNumbers) {
    const auto orientations = Published<lmkapp::Orientations>("orientations");
    const auto view = Published<lmkapp::ShapeView>("view");
    ASSERT_TRUE(orientations && view);
    struct Case {
        lmkapp::OrientationType type;
        yu::SmartPtr<lmkapp::ShapeView> view;
        const char* logged;
    };
    // The third case pairs a null view with a valid type, showing that a null handle still takes
    // its place in front of the text and the number. The last case sends a number far from the
    // named ones to show that it is not clamped.
    const Case cases[] = {
        {lmkapp::OrientationType::DEF, view, "@view \"Front\" 0"},
        {lmkapp::OrientationType::USR, view, "@view \"Front\" 1"},
        {lmkapp::OrientationType::CAD, nullptr, "null \"Front\" 2"},
        {static_cast<lmkapp::OrientationType>(4000000000u), view, "@view \"Front\" 4000000000"},
    };
    // Each expected line is added right after its call, which keeps the two lists in step when a
    // case is inserted or removed.
    std::vector<std::string> expected;
    for (const Case& sent : cases) {
        orientations->SetOrientation(sent.view, "Front", sent.type);
        expected.push_back(
            std::string("orientations "
                        "SetOrientation__IRlmkapp::ShapeView__IS__IRlmkapp::OrientationType ") +
            sent.logged);
    }
    EXPECT_EQ(LoggedCalls(), expected);
}

TEST_F(ModelValues, GeometryReferencesArriveAsOneRecordPerCountedElement) {
    const auto geometry = Published<lmkapp::Geometry>("geometry");
    ASSERT_TRUE(geometry);

    const std::vector<lmkapp::GeometryReference> references = geometry->GetReferences();
    // The count is asserted, not just expected, because the indexing below would run past the end
    // of a shorter vector.
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].name, "hole");
    EXPECT_EQ(references[0].type, 1u);
    EXPECT_EQ(references[1].name, "");
    // The second record of the scenario carries 4294967295, the largest UInt32, together with an
    // empty name; neither may be taken as the end of the list or as a missing element.
    EXPECT_EQ(references[1].type, std::numeric_limits<std::uint32_t>::max());

    // The reply "[]" is a list with a count of zero, which has to give an empty vector.
    EXPECT_TRUE(geometry->GetReferrers().empty());
}

TEST_F(ModelValues, RepliesFillTheOutputsBeforeTheResultIsRead) {
    const auto geometry = Published<lmkapp::Geometry>("geometry");
    const auto property = Published<lmkapp::Property>("property");
    const auto world = Published<lmkapp::World>("world");
    const auto parts = Published<lmkapp::ComponentInstance>("parts");
    const auto inst = Published<lmkapp::Instance>("inst");
    ASSERT_TRUE(geometry && property && world && parts && inst);

    // Starts at 0, a value the reply does not contain, so the 4000000000 checked below can only
    // have come from the message.
    auto type = static_cast<lmkapp::GeometryType>(0);
    EXPECT_FALSE(geometry->GetType(type));
    EXPECT_EQ(static_cast<std::uint32_t>(type), 4000000000u) << "passed through unconverted";

    yu::Symbol id;
    EXPECT_TRUE(geometry->GetID(id));
    EXPECT_EQ(id, "edge-7");

    yu::Symbol value;
    EXPECT_FALSE(property->GetValue(value));
    EXPECT_EQ(value, "12 mm") << "a false result does not undo the output";

    // The variable starts with text in it; had it started empty, an output that was never written
    // would look the same as the empty text received.
    yu::Symbol url("http://old/");
    world->GetModifyMarkupURL(url);
    EXPECT_EQ(url, "") << "an empty text empties the caller's variable";

    // Here the enumeration is the result itself and not an output, so it takes the other decoding
    // path with the same out-of-signed-range number.
    EXPECT_EQ(static_cast<std::uint32_t>(parts->GetRelationship()), 4000000000u);

    // The nine floats land in the matrix in the order received, even when, as here, the
    // matrix is singular.
    const float matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(inst->GetAbsoluteLocation(),
              yg::Location(yg::FMat33(matrix), yg::DPoint3D(10.5, -20, 30)));
}

TEST_F(ModelValues, ArgumentsAreWrittenInSelectorOrder) {
    const auto world = Published<lmkapp::World>("world");
    const auto structure = Published<lmkapp::Structure>("structure");
    const auto parts = Published<lmkapp::ComponentInstance>("parts");
    const auto node = Published<lmkapp::ComponentNode>("node");
    const auto inst = Published<lmkapp::Instance>("inst");
    const auto selection = Published<lmkapp::SelectionController>("selection");
    const auto item = Published<lmkapp::SelectionItem>("item");
    ASSERT_TRUE(world && structure && parts && node && inst && selection && item);
    // A servant of this process has no object name in the scenario, so the log shows it by its
    // interface in angle brackets, whereas the viewer's own objects appear as @name.
    const yu::SmartPtr<CompletionRecorder> completion(new CompletionRecorder());
    // Has to come before the table is run: an unmanaged servant cannot travel as a handle.
    Manage(*completion);
    const float matrix[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};

    // The calls differ in object, method and argument types, so each is wrapped in a function
    // without parameters. The lambdas capture by reference and run in the loop below, while the
    // proxies, the recorder and the matrix are still in scope.
    struct Case {
        std::function<void()> call;
        const char* logged;
    };
    // Each case pairs a call with its full log line: object, selector with one tag per argument,
    // then the values. Distinct neighbouring values, such as 1.5 -2 0.25 4 5 6 for the shape
    // source, make swapped arguments visible. The -9000000000 is below the 32-bit minimum of
    // -2147483648, so it would be cut if it were written in the narrower width of its neighbour.
    const Case cases[] = {
        {[&] { structure->CreateComponentNode("node", '\0'); },
         "structure CreateComponentNode__IS__Ic \"node\" '\\x00'"},
        {[&] { world->SetDisplayLanguages({}, nullptr); },
         "world SetDisplayLanguages__IQS__IRlmkapp::AsyncEventIf [] null"},
        {[&] {
             // Both languages belong to one list argument, so the log has a single bracketed group
             // and then the servant, matching the two tags of the selector.
             world->SetDisplayLanguages({"en", "de-CH"}, completion);
         },
         "world SetDisplayLanguages__IQS__IRlmkapp::AsyncEventIf [\"en\" \"de-CH\"] "
         "<lmkapp::AsyncEventIf>"},
        {[&] { world->SetCommandLineArguments(-1, -9000000000); },
         "world SetCommandLineArguments__Il__Im -1 -9000000000"},
        {[&] { parts->SetRelationship(static_cast<lmkapp::Relationship>(4000000000u)); },
         "parts SetRelationship__IRlmkapp::Relationship 4000000000"},
        {[&] { parts->SetLocation(yg::Location(yg::FMat33(matrix), yg::DPoint3D(1, -2.5, 3))); },
         "parts SetLocation__IRyg::Location (0 -1 0 1 0 0 0 0 2 1 -2.5 3)"},
        {[&] { node->SetShapeSource("shape", 1.5f, -2, 0.25f, 4, 5, 6); },
         "node SetShapeSource__IS__If__If__If__If__If__If \"shape\" 1.5 -2 0.25 4 5 6"},
        {[&] { inst->InsertBranchLink(inst, "a", "", "c", true, nullptr); },
         "inst InsertBranchLink__IRlmkapp::Instance__IS__IS__IS__Ib__IRlmkapp::AsyncEventIf "
         "@inst \"a\" \"\" \"c\" true null"},
        // The overloads are told apart by their tags alone.
        {[&] { selection->InsertItem(inst, 7); },
         "selection InsertItem__IRlmkapp::Instance__Il @inst 7"},
        {[&] { selection->InsertItem(item); },
         "selection InsertItem__IRlmkapp::SelectionItem @item"},
        {[&] { selection->RemoveItem(item); },
         "selection RemoveItem__IRlmkapp::SelectionItem @item"},
        {[&] { selection->RemoveItem(inst, 7); },
         "selection RemoveItem__IRlmkapp::Instance__Il @inst 7"},
    };
    std::vector<std::string> expected;
    for (const Case& sent : cases) {
        sent.call();
        expected.push_back(sent.logged);
    }
    // Comparing whole vectors checks order and number as well as text, so a call sent twice or one
    // that never arrived fails too.
    EXPECT_EQ(LoggedCalls(), expected);
}

}  // namespace
}  // namespace interfaces_test
