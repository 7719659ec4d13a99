// Handles that the content model hands out: a view read as lmkapp::View arrives as the proxy of
// the interface that the viewer names for it, and a handle of an object that does not implement
// the expected interface reads as null wherever it stands (result, sequence element,
// out-parameter) without an error.

#include <string>
#include <vector>

#include "lmkapp/anno_set_table_entry.h"
#include "lmkapp/component_instance.h"
#include "lmkapp/drawing_source.h"
#include "lmkapp/drawing_view.h"
#include "lmkapp/image_source.h"
#include "lmkapp/image_view.h"
#include "lmkapp/instance.h"
#include "lmkapp/selection_controller.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/tree.h"
#include "lmkapp/view.h"
#include "lmkapp/world.h"
#include "support/stand_in_objects.h"
#include "support/viewer_suite.h"

namespace interfaces_test {
namespace {

// One scenario serves all the tests here. Five worlds differ in what GetActiveView answers, and
// other objects answer with handles of a wrong class, or null, as sequence elements and
// out-values. The tests fetch their starting objects with Published; those marked Publish::Never
// are reached only through another object's answer.
class ModelHandles : public support::ViewerSuite<ModelHandles> {
  public:
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"shapes", "lmkapp::World"},
                   {"drawings", "lmkapp::World"},
                   {"images", "lmkapp::World"},
                   {"foreign", "lmkapp::World"},
                   {"idle", "lmkapp::World"},
                   {"view", "lmkapp::ShapeView", support::Publish::Never},
                   {"drawing", "lmkapp::DrawingView", support::Publish::Never},
                   {"image", "lmkapp::ImageView", support::Publish::Never},
                   {"tree", "lmkapp::Tree"},
                   {"inst", "lmkapp::Instance", support::Publish::Never},
                   {"parts", "lmkapp::ComponentInstance"},
                   {"entry", "lmkapp::AnnoSetTableEntry"},
                   {"drawingsource", "lmkapp::DrawingSource"},
                   {"imagesource", "lmkapp::ImageSource"},
                   {"selection", "lmkapp::SelectionController"},
               }) +
               R"(answer shapes GetActiveView -> @view
answer drawings GetActiveView -> @drawing
answer images GetActiveView -> @image
answer foreign GetActiveView -> @tree
answer idle GetActiveView -> null
answer view GetRenderMode -> -3
answer drawingsource GetName -> "sheet 1"
answer tree GetRoot -> @inst
answer tree FindInstance -> null
answer parts GetInstances -> [@inst @tree null @inst]
answer entry GetDrawingSource -> @tree @drawingsource
answer entry GetImageSource -> @inst null
answer selection GetPickPoint -> (1.5 -2 3)
)";
    }
};

struct ActiveView {
    const char* world;
    const char* interfaceName;  // of the proxy that arrives; null: no view arrives
};

// The view must not be null, since it is dereferenced here; callers check it first. A proxy that
// is no ManagedObject would make the reference cast throw std::bad_cast instead of giving null.
// Index 0 names the interface of the proxy itself, such as lmkapp::ShapeView, not the lmkapp::View
// it is held by.
yu::Symbol ClassOf(const yu::SmartPtr<lmkapp::View>& view) {
    return dynamic_cast<yom::ManagedObject&>(*view).GetBaseClass(0);
}

TEST_F(ModelHandles, TheActiveViewArrivesAsTheProxyOfItsOwnInterface) {
    const ActiveView cases[] = {
        {"shapes", "lmkapp::ShapeView"},
        {"drawings", "lmkapp::DrawingView"},
        {"images", "lmkapp::ImageView"},
        {"foreign", nullptr},  // a tree is no view
        {"idle", nullptr},
    };
    for (const ActiveView& expected : cases) {
        SCOPED_TRACE(expected.world);
        const auto world = Published<lmkapp::World>(expected.world);
        ASSERT_TRUE(world);

        const yu::SmartPtr<lmkapp::View> view = world->GetActiveView();

        // The two cases without a view differ in the viewer's answer, a tree's handle for
        // "foreign" and null for "idle", yet must look the same to the caller. The loop moves on
        // because the checks below dereference the view.
        if (!expected.interfaceName) {
            EXPECT_FALSE(view);
            continue;
        }
        ASSERT_TRUE(view);
        const std::string name = expected.interfaceName;
        EXPECT_EQ(ClassOf(view), name);
        // Each cast must succeed exactly when its class is the expected one. For "drawings" the
        // three casts give null, non-null, null, so a proxy of a wrong class fails even if it
        // reports the right name.
        EXPECT_EQ(dynamic_cast<lmkapp::ShapeView*>(view.get()) != nullptr,
                  name == "lmkapp::ShapeView");
        EXPECT_EQ(dynamic_cast<lmkapp::DrawingView*>(view.get()) != nullptr,
                  name == "lmkapp::DrawingView");
        EXPECT_EQ(dynamic_cast<lmkapp::ImageView*>(view.get()) != nullptr,
                  name == "lmkapp::ImageView");
        EXPECT_EQ(view->GetBaseClassOffset(0), 1) << "the handle is the derived proxy's view part";
    }

    // The handle has to stay in a variable: the cast yields a plain pointer that holds no
    // reference of its own.
    const yu::SmartPtr<lmkapp::View> active = Published<lmkapp::World>("shapes")->GetActiveView();
    auto* shapeView = dynamic_cast<lmkapp::ShapeView*>(active.get());
    ASSERT_NE(shapeView, nullptr);
    EXPECT_EQ(shapeView->GetRenderMode(), -3) << "the cast proxy reaches the viewer's view";
}

TEST_F(ModelHandles, AnObjectOfAnotherClassReadsAsNullInSequencesAndOutputs) {
    const auto parts = Published<lmkapp::ComponentInstance>("parts");
    const auto entry = Published<lmkapp::AnnoSetTableEntry>("entry");
    const auto tree = Published<lmkapp::Tree>("tree");
    const auto imageSource = Published<lmkapp::ImageSource>("imagesource");
    // Everything below calls through these handles, so a missing one ends the test here.
    ASSERT_TRUE(parts && entry && tree && imageSource);

    const std::vector<yu::SmartPtr<lmkapp::Instance>> instances = parts->GetInstances();
    // The scripted sequence is [@inst @tree null @inst]. An element of the wrong class becomes
    // null in its place instead of being dropped, so the size stays 4 and later indexes do not
    // shift. The last element shows that reading goes on after the nulls and that a repeated
    // object is kept twice.
    ASSERT_EQ(instances.size(), 4u);
    EXPECT_TRUE(instances[0]);
    EXPECT_FALSE(instances[1]) << "a tree is no instance";
    EXPECT_FALSE(instances[2]);
    EXPECT_TRUE(instances[3]);

    // Each out-parameter receives what its own value reads as, replacing what it held.
    yu::SmartPtr<lmkapp::Instance> instance = tree->GetRoot();
    // Starts out null while instance starts out set, so the call must change both, in opposite
    // directions.
    yu::SmartPtr<lmkapp::DrawingSource> drawingSource;
    ASSERT_TRUE(instance);
    // The scripted out-values are @tree and @drawingsource, in parameter order. The tree does not
    // fit lmkapp::Instance and clears the first, but that must not keep the second from being
    // read.
    entry->GetDrawingSource(tree, instance, drawingSource);
    EXPECT_FALSE(instance);
    ASSERT_TRUE(drawingSource);
    EXPECT_EQ(drawingSource->GetName(), "sheet 1");

    // A second handle to the same object, so that image is non-null beforehand. Had it started as
    // null, the check after the call could not tell a written null from an untouched parameter.
    yu::SmartPtr<lmkapp::ImageSource> image = imageSource;
    // The directions are now swapped: @inst fills the instance that the previous call cleared, and
    // null clears image.
    entry->GetImageSource(nullptr, instance, image);
    EXPECT_TRUE(instance);
    EXPECT_FALSE(image);

    // The order follows the calls made above, including the GetName used in a check.
    // Out-parameters leave no value in the log: GetDrawingSource takes three arguments but shows
    // only @tree.
    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{
                  "parts GetInstances", "tree GetRoot",
                  "entry GetDrawingSource__IRlmkapp::Tree__ORlmkapp::Instance__ORlmkapp::"
                  "DrawingSource @tree",
                  "drawingsource GetName",
                  "entry GetImageSource__IRlmkapp::Tree__ORlmkapp::Instance__ORlmkapp::"
                  "ImageSource null"}));
}

TEST_F(ModelHandles, NullHandlesTravelAsNullInBothDirections) {
    const auto tree = Published<lmkapp::Tree>("tree");
    const auto selection = Published<lmkapp::SelectionController>("selection");
    ASSERT_TRUE(tree && selection);

    EXPECT_FALSE(tree->FindInstance("no such id"));
    EXPECT_EQ(selection->GetPickPoint(nullptr), yg::DPoint3D(1.5, -2, 3));
    // Passes an empty typed handle, where the call before passes a bare nullptr; both must be
    // logged as null. The scenario above scripts no answer for InsertItem.
    EXPECT_EQ(selection->InsertItem(yu::SmartPtr<lmkapp::Instance>(), -1), 0);

    // A null handle is logged as a bare null and a text in quotes, so the two cannot be confused.
    EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{
                                 "tree FindInstance__IS \"no such id\"",
                                 "selection GetPickPoint__IRlmkapp::Instance null",
                                 "selection InsertItem__IRlmkapp::Instance__Il null -1",
                             }));
}

}  // namespace
}  // namespace interfaces_test
