// Handles of views and annotations: read as their base interface they arrive as the proxy of the
// interface that the viewer names, whose base part sends the base's methods with the derived
// interface's tags; written, a handle carries the offset of the interface view it refers to.

#include <functional>
#include <string>
#include <vector>

#include "annotations/annotation.h"
#include "annotations/arrow_type.h"
#include "annotations/circle.h"
#include "annotations/label.h"
#include "annotations/leader_line.h"
#include "annotations/point.h"
#include "host_servants.h"
#include "lmkapp/display_color_type.h"
#include "lmkapp/drawing_scene.h"
#include "lmkapp/drawing_view.h"
#include "lmkapp/image_view.h"
#include "lmkapp/scene.h"
#include "lmkapp/shape_scene.h"
#include "lmkapp/shape_view.h"
#include "lmkapp/view.h"
#include "support/stand_in_objects.h"
#include "support/viewer_suite.h"
#include "yom/helper.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"
#include "yom/proxy_object.h"

namespace interfaces_test {
namespace {

// Follows handles in both directions. The scenario's scenes answer with views and annotations of
// different kinds, and the tests check which proxy class each handle turns into and that calls
// through its base interface reach the right object. For the writing direction a handle is put
// into a message and read back within this process, which exposes the offset that the viewer's log
// does not show. The last test passes completion servants to the viewer and serves the queue until
// they are called.
class ViewHandles : public support::ViewerSuite<ViewHandles> {
  public:
    // Objects marked Never are not published by name, so the tests can reach them only through a
    // handle in a reply, such as @plain from GetView of "bare". In the SaveImage scripts $4 is the
    // fifth argument, counting from $0: file name, three numbers, then the completion servant. The
    // drawing completes with 0 and the image with 1, so the two can be told apart.
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"shapes", "lmkapp::ShapeScene"},
                   {"scene", "lmkapp::Scene"},
                   {"bare", "lmkapp::Scene"},
                   {"drawings", "lmkapp::DrawingScene"},
                   {"view", "lmkapp::ShapeView", support::Publish::Never},
                   {"drawing", "lmkapp::DrawingView"},
                   {"image", "lmkapp::ImageView"},
                   {"plain", "lmkapp::View", support::Publish::Never},
                   {"leaders", "lmkapp::ShapeScene"},
                   {"points", "lmkapp::ShapeScene"},
                   {"circles", "lmkapp::ShapeScene"},
                   {"labels", "lmkapp::ShapeScene"},
                   {"leader", "annotations::LeaderLine", support::Publish::Never},
                   {"point", "annotations::Point", support::Publish::Never},
                   {"circle", "annotations::Circle", support::Publish::Never},
                   {"label", "annotations::Label", support::Publish::Never},
               }) +
               R"(answer shapes GetNumShapeViews -> 3
answer shapes GetView -> @drawing
answer shapes GetShapeView -> @view
answer scene GetView -> @image
answer bare GetView -> @plain
answer drawings GetDrawingView -> @drawing
answer leaders CreateAnnotation__IS -> @leader
answer points CreateAnnotation__IS -> @point
answer circles CreateAnnotation__IS -> @circle
answer labels CreateAnnotation__IS -> @label
answer leader GetAnnotationId -> 41
answer leaders AddAnnotation -> true
on drawing SaveImage
    call $4 OnComplete 0
end
on image SaveImage
    call $4 OnComplete 1
end
)";
    }
};

// Entry 0 of the base classes is what the tests compare with the interface name. A failed cast
// arrives here as null and gives EMPTY, so the caller sees a name that does not match instead of a
// crash.
yu::Symbol ClassOf(yom::ManagedObject* object) {
    return object ? object->GetBaseClass(0) : yu::Symbol::EMPTY;
}

TEST_F(ViewHandles, AViewReadAsViewIsTheProxyOfItsOwnInterface) {
    const auto shapes = Published<lmkapp::ShapeScene>("shapes");
    const auto scene = Published<lmkapp::Scene>("scene");
    const auto bare = Published<lmkapp::Scene>("bare");
    ASSERT_TRUE(shapes && scene && bare);
    // Holding the scene as lmkapp::Scene makes GetView go through the base interface for the shape
    // scene too.
    struct Case {
        yu::SmartPtr<lmkapp::Scene> scene;
        const char* interfaceName;
    };
    const Case cases[] = {
        // GetView through the shape scene's base part, with the shape scene's tag 1.
        {shapes, "lmkapp::DrawingView"},
        {scene, "lmkapp::ImageView"},
        {bare, "lmkapp::View"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.interfaceName);
        // The index does not select the answer, as the scenario replies the same for any; the 2 is
        // there to be found in the log.
        const yu::SmartPtr<lmkapp::View> view = expected.scene->GetView(2);
        ASSERT_TRUE(view);
        // lmkapp::View is not used as a ManagedObject directly, so the cast looks sideways through
        // the real proxy object to reach its class name.
        EXPECT_EQ(ClassOf(dynamic_cast<yom::ManagedObject*>(view.get())), expected.interfaceName);
        // Compares two yes-or-no answers, so the cast must succeed for the drawing view and must
        // fail for the others. For the plain lmkapp::View this check and the next one both expect
        // null.
        EXPECT_EQ(dynamic_cast<lmkapp::DrawingView*>(view.get()) != nullptr,
                  std::string(expected.interfaceName) == "lmkapp::DrawingView");
        EXPECT_EQ(dynamic_cast<lmkapp::ImageView*>(view.get()) != nullptr,
                  std::string(expected.interfaceName) == "lmkapp::ImageView");
        // The base's one-way method, through the derived proxy's own rebind table.
        view->OnDestroy();
    }
    // Called after the loop, so its line closes the log. It also shows that the shape scene's own
    // method works next to the inherited GetView.
    EXPECT_EQ(shapes->GetNumShapeViews(), 3);

    // Seven lines: GetView and OnDestroy for each of three scenes, then the count. OnDestroy is
    // one-way and may be logged after the call has returned, hence the wait before comparing.
    EXPECT_EQ(WaitForCalls(7), (std::vector<std::string>{
                                   "shapes GetView__Il 2",
                                   "drawing OnDestroy",
                                   "scene GetView__Il 2",
                                   "image OnDestroy",
                                   "bare GetView__Il 2",
                                   "plain OnDestroy",
                                   "shapes GetNumShapeViews",
                               }));
}

// Writes the handle as a proxy writes a handle argument and reads the message back through the
// messaging library: the proxy that the reading makes carries the offset that was written.
template <class Interface>
yu::SmartPtr<yom::ManagedObject> WrittenAndReadBack(yom::ProxyObject& carrier,
                                                    const yu::SmartPtr<Interface>& handle) {
    yom::Helper helper{yu::SmartPtr<yom::ManagedObject>(&carrier)};
    // The carrier only lends its message format; the message is read back below and is not sent,
    // so the viewer logs nothing for it.
    yom::MessageWriter writer = carrier.StartNewMessage(carrier.Rebind(0));
    remoting::HandleCodec<Interface>::PushInterfaceHandle(helper, handle, writer);
    // The message has to be finished before a reader can be put on it.
    const yom::MessagePtr message = writer.FinaliseMessage();
    yom::MessageReader reader(message);
    yu::SmartPtr<yom::ManagedObject> read;
    // An ASSERT cannot be used in a function that returns a value, so a failed read is recorded
    // here and the caller goes on with a null pointer. For a null handle the read must still
    // succeed and leave the pointer null.
    EXPECT_TRUE(helper.GetHandleValue(read, Interface::InterfaceName(), reader));
    return read;
}

TEST_F(ViewHandles, AViewHandleIsWrittenWithTheOffsetOfTheViewItRefersTo) {
    const auto shapes = Published<lmkapp::ShapeScene>("shapes");
    const auto drawings = Published<lmkapp::DrawingScene>("drawings");
    const auto bare = Published<lmkapp::Scene>("bare");
    ASSERT_TRUE(shapes && drawings && bare);
    const yu::SmartPtr<lmkapp::DrawingView> drawingView = drawings->GetDrawingView(0);
    const yu::SmartPtr<lmkapp::ShapeView> shapeView = shapes->GetShapeView(0);
    const yu::SmartPtr<lmkapp::View> plainView = bare->GetView(0);
    ASSERT_TRUE(drawingView && shapeView && plainView);
    // The cast to a reference throws if the object is not a proxy, so no null check is needed. Any
    // proxy would serve as carrier; the drawing scene is unrelated to most of the handles written
    // with it.
    auto& carrier = dynamic_cast<yom::ProxyObject&>(*drawings);

    // The interface a handle is written as is a template argument, so each case wraps its own
    // instantiation in a function of one common type.
    struct Case {
        const char* what;
        std::function<yu::SmartPtr<yom::ManagedObject>()> writeAndRead;
        const char* interfaceName;
        std::int16_t offset;
    };
    // The same drawing view is written twice: as lmkapp::View it refers to the base part and
    // carries 1, as itself it carries 0. The plain view has lmkapp::View as its own interface, so
    // there the same static type gives 0. The offset therefore depends on the object behind the
    // handle as well as on the type it is passed as.
    const Case cases[] = {
        {"a drawing view passed as lmkapp::View",
         [&] { return WrittenAndReadBack<lmkapp::View>(carrier, drawingView); },
         "lmkapp::DrawingView", 1},
        {"a drawing view passed as itself",
         [&] { return WrittenAndReadBack<lmkapp::DrawingView>(carrier, drawingView); },
         "lmkapp::DrawingView", 0},
        {"a shape view passed as lmkapp::View",
         [&] { return WrittenAndReadBack<lmkapp::View>(carrier, shapeView); }, "lmkapp::ShapeView",
         1},
        {"a plain view", [&] { return WrittenAndReadBack<lmkapp::View>(carrier, plainView); },
         "lmkapp::View", 0},
    };
    for (const Case& written : cases) {
        SCOPED_TRACE(written.what);
        const yu::SmartPtr<yom::ManagedObject> read = written.writeAndRead();
        auto* proxy = dynamic_cast<yom::ProxyObject*>(read.get());
        ASSERT_NE(proxy, nullptr);
        // The name stays that of the derived interface even when the handle was written as
        // lmkapp::View; only the offset tells which part was meant.
        EXPECT_EQ(ClassOf(proxy), written.interfaceName);
        EXPECT_EQ(proxy->GetValue(), written.offset);
    }
    // The read inside the helper must succeed and yield nothing, which distinguishes a null handle
    // from an unreadable one.
    EXPECT_FALSE(WrittenAndReadBack<lmkapp::View>(carrier, nullptr)) << "a null handle";
}

TEST_F(ViewHandles, AnAnnotationReadAsAnnotationIsTheProxyOfItsKind) {
    struct Case {
        const char* scene;
        const char* interfaceName;
    };
    // Four scenes are needed because a scene has one fixed answer for CreateAnnotation, whatever
    // text it is given.
    const Case cases[] = {
        {"leaders", "annotations::LeaderLine"},
        {"points", "annotations::Point"},
        {"circles", "annotations::Circle"},
        {"labels", "annotations::Label"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.scene);
        const auto scene = Published<lmkapp::ShapeScene>(expected.scene);
        ASSERT_TRUE(scene);
        const yu::SmartPtr<annotations::Annotation> annotation = scene->CreateAnnotation("note");
        ASSERT_TRUE(annotation);
        const std::string name = expected.interfaceName;
        EXPECT_EQ(ClassOf(dynamic_cast<yom::ManagedObject*>(annotation.get())), name);
        // Of this and the three checks that follow, exactly one expects a successful cast in each
        // case, so a proxy that claimed to be several kinds would fail.
        EXPECT_EQ(dynamic_cast<annotations::LeaderLine*>(annotation.get()) != nullptr,
                  name == "annotations::LeaderLine");
        EXPECT_EQ(dynamic_cast<annotations::Point*>(annotation.get()) != nullptr,
                  name == "annotations::Point");
        EXPECT_EQ(dynamic_cast<annotations::Circle*>(annotation.get()) != nullptr,
                  name == "annotations::Circle");
        EXPECT_EQ(dynamic_cast<annotations::Label*>(annotation.get()) != nullptr,
                  name == "annotations::Label");
    }

    const auto leaders = Published<lmkapp::ShapeScene>("leaders");
    const yu::SmartPtr<annotations::Annotation> annotation = leaders->CreateAnnotation("line");
    // This pointer has to stay in scope as long as label is used below, since label is a plain
    // pointer into the same proxy and holds no reference.
    const yu::SmartPtr<annotations::Annotation> labelled =
        Published<lmkapp::ShapeScene>("labels")->CreateAnnotation("text");
    auto* leader = dynamic_cast<annotations::LeaderLine*>(annotation.get());
    ASSERT_NE(leader, nullptr);
    auto* label = dynamic_cast<annotations::Label*>(labelled.get());
    ASSERT_NE(label, nullptr);
    // The loop and the lines above have already made CreateAnnotation calls, four and two of them.
    // Remembering the count lets the comparison below start at the first call after them.
    const std::size_t callsBefore = LoggedCalls().size();

    // Called through the base interface although the object is a leader line; the log must name
    // the leader, and 41 is its scripted answer.
    EXPECT_EQ(annotation->GetAnnotationId(), 41);
    leader->SetArrowType(static_cast<annotations::ArrowType>(3));
    // An empty list is still written as an argument and logged as [], not left out.
    leader->SetPoints({});
    leader->ConnectLabel(label);
    // Passing null after a real label shows that both take the same selector and differ only in
    // the value.
    leader->ConnectLabel(nullptr);
    // The annotation is passed as its base type, yet the viewer resolves the handle to the same
    // object and logs @leader.
    EXPECT_TRUE(leaders->AddAnnotation(annotation));

    const std::vector<std::string> calls = LoggedCalls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                       calls.end()),
              (std::vector<std::string>{
                  "leader GetAnnotationId",
                  "leader SetArrowType__IRannotations::ArrowType 3",
                  "leader SetPoints__IQRyg::DPoint3D []",
                  "leader ConnectLabel__IRannotations::Label @label",
                  "leader ConnectLabel__IRannotations::Label null",
                  "leaders AddAnnotation__IRannotations::Annotation @leader",
              }));
}

TEST_F(ViewHandles, DrawingAndImageViewsSendTheSameCaptureAndAreCompleted) {
    const auto drawing = Published<lmkapp::DrawingView>("drawing");
    const auto image = Published<lmkapp::ImageView>("image");
    ASSERT_TRUE(drawing && image);
    // One recorder per view, so that a completion delivered to the wrong servant is noticed.
    const yu::SmartPtr<CompletionRecorder> drawingDone(new CompletionRecorder());
    const yu::SmartPtr<CompletionRecorder> imageDone(new CompletionRecorder());
    // Both servants must be managed before SaveImage, since the viewer calls back through the
    // handle it receives there.
    Manage(*drawingDone);
    Manage(*imageDone);

    drawing->SaveImage("capture.png", 640, 480, 0, drawingDone);
    image->SaveImage("capture.png", 640, 480, 0, imageDone);
    drawing->SetMonochrome(true);
    // The cast picks the overload that takes the enumeration; the value true above picks the one
    // for bool. In the log they differ by tag, Ib against IRlmkapp::DisplayColorType.
    drawing->SetMonochrome(static_cast<lmkapp::DisplayColorType>(5));
    image->SetMonochrome(false);

    // One text serves both views, which states that the selector and the argument values of the
    // two interfaces are identical.
    const std::string capture =
        "SaveImage__IS__Il__Il__Il__IRlmkapp::AsyncEventIf \"capture.png\" 640 480 0 "
        "<lmkapp::AsyncEventIf>";
    EXPECT_EQ(WaitForCalls(5), (std::vector<std::string>{
                                   "drawing " + capture,
                                   "image " + capture,
                                   "drawing SetMonochrome__Ib true",
                                   "drawing SetMonochrome__IRlmkapp::DisplayColorType 5",
                                   "image SetMonochrome__Ib false",
                               }));
    // The completion servants travelled in one-way calls and the viewer reached them.
    EXPECT_TRUE(ServeUntil([&] { return !drawingDone->statuses.empty(); }));
    // Serving the queue for the first recorder may already have delivered this completion too, in
    // which case the condition holds at once.
    EXPECT_TRUE(ServeUntil([&] { return !imageDone->statuses.empty(); }));
    // The braces make a list with the single element 0, not an empty one, so this also checks that
    // the servant was completed exactly once so far.
    EXPECT_EQ(drawingDone->statuses, std::vector<std::int32_t>{0});
    EXPECT_EQ(imageDone->statuses, std::vector<std::int32_t>{1});
}

}  // namespace
}  // namespace interfaces_test
