// Every described interface: its registered factory, its sorted method table and the base-class
// answers of its proxy, checked against the descriptor tables and the interfaces' own figures.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lmkapp/application.h"
#include "lmkapp/drawing_view.h"
#include "lmkapp/kernel.h"
#include "remoting/quarn_descriptors.h"
#include "yom/proxy_factory.h"
#include "yom/proxy_factory_map.h"
#include "yom/proxy_object.h"
#include "yu/smart_ptr.h"

namespace {

// Compares three sources for each described interface: the descriptor tables, the factory
// registered under the interface's name, and the proxy that factory creates. The first test walks
// the registry and ties factories to descriptors; the next ones hold the factories to figures and
// positions written out here, which would also expose an error in the descriptors themselves. The
// ProxyAnswers tests then ask new proxies about their base classes, their refusal of incoming
// messages and the offset of each interface view. FactoryOf and NewProxy are the common way in,
// and no peer process is needed.
const remoting::DescriptorRegistry& Registry() {
    return remoting::QuarnDescriptors();
}

yom::ProxyFactory& FactoryOf(const std::string& name) {
    yom::ProxyFactory* factory = yom::ProxyFactoryMap::Instance().FindFactory(name.c_str());
    // An exception ends the test with the name in its message, where a null reference would crash
    // the whole run.
    if (factory == nullptr) {
        throw std::runtime_error("no factory registered for " + name);
    }
    return *factory;
}

yu::SmartPtr<yom::ProxyObject> NewProxy(const std::string& name) {
    // Both arguments are zero because the tests ask the proxy about its class and have it refuse a
    // message, but send no call to a real object.
    return yu::SmartPtr<yom::ProxyObject>(FactoryOf(name).CreateProxy(0, 0));
}

TEST(FactoryTable, EveryDescribedInterfaceHasItsFactoryWithItsSortedMethods) {
    // An empty registry would let the loops of these tests pass without checking anything.
    ASSERT_GT(Registry().InterfaceCount(), 0u);
    for (std::size_t index = 0; index < Registry().InterfaceCount(); ++index) {
        const remoting::InterfaceDescriptor& interface = Registry().Interface(index);
        SCOPED_TRACE(interface.name);
        yom::ProxyFactory& factory = FactoryOf(interface.name);
        EXPECT_EQ(factory.GetInterfaceName(), interface.name);
        // Fatal on mismatch, because the positions below are only meaningful when both sides have
        // the same number of methods.
        ASSERT_EQ(factory.GetMethodCount(), interface.methodCount);
        // Starts empty, which sorts before any real selector, so position 0 needs no special case.
        std::string previous;
        for (int position = 0; position < factory.GetMethodCount(); ++position) {
            const std::string selector = factory.GetMethodName(position).str();
            // Strictly less, so a selector listed twice fails as well as one out of order. The
            // comparison goes by character code, which puts capitals before lower case.
            EXPECT_LT(previous, selector) << "position " << position;
            // Looks the method up by the tag from the factory and compares its selector with the
            // name from the same position. This proves that name and tag belong together, which
            // sorting the names without their tags would break.
            const remoting::MethodDescriptor* method =
                interface.FindMethod(factory.GetMethodTag(position));
            ASSERT_NE(method, nullptr) << selector;
            EXPECT_EQ(selector, method->selector);
            previous = selector;
        }
        // The count is the first position past the end. There, as at -1, the factory must answer
        // with an empty name and tag -1 and not read outside its table.
        const int count = factory.GetMethodCount();
        EXPECT_TRUE(factory.GetMethodName(count).empty());
        EXPECT_TRUE(factory.GetMethodName(-1).empty());
        EXPECT_EQ(factory.GetMethodTag(count), -1);
        EXPECT_EQ(factory.GetMethodTag(-1), -1);
    }
}

// The figures that the interfaces' tables report.
TEST(FactoryTable, MethodCountsAreTheReportedFigures) {
    // Written out by hand and not taken from the registry: a method missing from a descriptor
    // would be missing from its factory as well, and the test above would not notice.
    const std::map<std::string, int> reported = {
        {"lmkapp::Kernel", 4},
        {"lmkapp::Window", 4},
        {"lmkapp::AsyncEvent", 3},
        {"lmkapp::AsyncEventIf", 2},
        {"lmkapp::AnnotationSaveEventIf", 4},
        {"lmkapp::ViewableSourceVisitor", 1},
        {"lmkapp::InstanceVisitor", 1},
        {"lmkapp::PropertyGroupInfoVisitor", 1},
        {"lmkapp::ViewStateVisitor", 1},
        {"lmkapp::GeometryVisitor", 1},
        {"lmkapp::PropertyRequest", 3},
        {"webapi::TreeObserver", 6},
        {"webapi::ViewablesRequest", 3},
        {"lmplugin::PluginHandlerIf", 53},
        {"lmkapp::EmbeddedControl", 132},
        {"lmkapp::WebInterface", 1},
        {"lmkapp::PluginAPI", 10},
        {"lmkapp::SelectionIf", 5},
        {"lmkapp::KraControl", 1},
        {"lmkapp::MenuItemIf", 5},
        {"lmkapp::Common", 1},
        {"lmkapp::EmbeddedEvent", 71},
        {"lmkapp::WorldController", 2},
        {"lmkapp::Application", 73},
        {"webapi::WebApiModule", 30},
        {"lmloader::ProtocolHandlerIf", 5},
        {"lmloader::RemoteIf", 11},
        {"lmkapp::World", 73},
        {"lmkapp::Structure", 22},
        {"lmkapp::Tree", 8},
        {"lmkapp::FileMap", 3},
        {"lmkapp::Orientations", 3},
        {"lmkapp::AnnoSetTable", 5},
        {"lmkapp::AnnoSetTableEntry", 11},
        {"lmkapp::Instance", 22},
        {"lmkapp::Component", 5},
        {"lmkapp::ComponentProxy", 7},
        {"lmkapp::ComponentInstance", 21},
        {"lmkapp::ComponentNode", 10},
        {"lmkapp::ViewableSource", 4},
        {"lmkapp::ViewStateSource", 2},
        {"lmkapp::ShapeSource", 2},
        {"lmkapp::DrawingSource", 3},
        {"lmkapp::ImageSource", 3},
        {"lmkapp::SelectionController", 15},
        {"lmkapp::SelectionItem", 10},
        {"lmkapp::Property", 3},
        {"lmkapp::PropertiesVisitor", 1},
        {"lmkapp::PropertyGroupInfo", 3},
        {"lmkapp::Geometry", 4},
        {"lmkapp::Layer", 3},
        {"lmkapp::Scene", 2},
        {"lmkapp::ShapeScene", 37},
        {"lmkapp::View", 1},
        {"lmkapp::ShapeView", 40},
        {"lmkapp::ShapeInstance", 28},
        {"lmkapp::DrawingScene", 5},
        {"lmkapp::ImageScene", 5},
        {"lmkapp::IllustrationScene", 2},
        {"lmkapp::DrawingView", 6},
        {"lmkapp::ImageView", 5},
        {"lmkapp::IllustrationView", 3},
        {"lmkapp::BoundingMarkup", 15},
        {"lmkapp::SectionCut", 9},
        {"annotations::Annotation", 4},
        {"annotations::LeaderLine", 15},
        {"annotations::Point", 10},
        {"annotations::Circle", 10},
        {"annotations::Label", 9},
        {"lmkapp::ZedaEngine", 146},
    };
    for (const auto& [name, count] : reported) {
        EXPECT_EQ(FactoryOf(name).GetMethodCount(), count) << name;
    }
}

// The interface's table gives the position, not the tag.
constexpr int kAnyTag = -2;

// One expected table entry. The selector is compared in every row, the tag only where the row
// gives one.
struct Position {
    const char* interface;
    int position;
    const char* selector;
    int tag;
};

TEST(FactoryTable, PositionsOfTheInterfacesOwnExamples) {
    // The rows show how sorting by character code orders selectors. GetObjectTipColor__Ib__Ol (63)
    // comes before GetObjectTip__IS__OS (64) because 'C' is 67 and '_' is 95; VisitBreadth
    // precedes Visit__ for the same reason. StopRedlining (114) comes before getActiveTool__Ol
    // (115) because capitals precede lower case. Positions say nothing about tags: CloseFile
    // stands at 3 and has tag 0.
    const Position positions[] = {
        {"lmkapp::AsyncEvent", 0, "Complete", 1},
        {"lmkapp::AsyncEvent", 1, "CompleteWithError__IS", 2},
        {"lmkapp::AsyncEvent", 2, "Progress__Il", 0},
        {"lmkapp::Instance", 18, "VisitBreadth__IRlmkapp::InstanceVisitor__Il", kAnyTag},
        {"lmkapp::Instance", 19, "VisitDepth__IRlmkapp::InstanceVisitor__Il", kAnyTag},
        {"lmkapp::Instance", 20, "Visit__IRlmkapp::InstanceVisitor__Il", 13},
        {"lmkapp::Instance", 21, "Visit__IRlmkapp::PropertiesVisitor", 17},
        {"lmkapp::ZedaEngine", 0, "AboutBox", 112},
        {"lmkapp::ZedaEngine", 1, "AddContextMenuItem__IS__Ib__Os", 102},
        {"lmkapp::ZedaEngine", 2, "BitmapPrint__OS", 98},
        {"lmkapp::ZedaEngine", 3, "CloseFile", 0},
        {"lmkapp::ZedaEngine", 63, "GetObjectTipColor__Ib__Ol", 80},
        {"lmkapp::ZedaEngine", 64, "GetObjectTip__IS__OS", 77},
        {"lmkapp::ZedaEngine", 65, "GetObjectTip__Il__IS__OS", 76},
        {"lmkapp::ZedaEngine", 114, "StopRedlining", kAnyTag},
        {"lmkapp::ZedaEngine", 115, "getActiveTool__Ol", kAnyTag},
        {"lmkapp::ZedaEngine", 144, "setViewPort__IS", 36},
        {"lmkapp::ZedaEngine", 145, "setViewSize__Id", 129},
        {"lmkapp::Structure", 0, "CreateComponentNode__IS__Ic", 11},
        {"lmkapp::Structure", 21, "Visit__IRlmkapp::PropertyGroupInfoVisitor", 21},
        {"lmkapp::Tree", 0, "FindInstance__IS", 7},
        {"lmkapp::Tree", 1, "GetNumInstances", 2},
        {"lmkapp::Tree", 2, "GetRoot", 0},
        {"lmkapp::Tree", 3, "GetStructure", 1},
        {"lmkapp::Tree", 4, "LoadPropertyGroup__IS__IRlmkapp::AsyncEventIf", 5},
        {"lmkapp::Tree", 5, "RegisterObserver__Il__Il", 3},
        {"lmkapp::Tree", 6, "UnregisterObserver__Il__Il", 4},
        {"lmkapp::Tree", 7, "Visit__IRlmkapp::InstanceVisitor__Il", 6},
        {"lmkapp::FileMap", 0, "AddFileMapEntry__IS__IS__IS__Ib__Ib", 2},
        {"lmkapp::FileMap", 1, "GetURLForFile__IS", 1},
        {"lmkapp::FileMap", 2, "SetInUse", 0},
        {"lmkapp::AnnoSetTable", 0, "DeleteAnnoSetTableEntry__IS__IRlmkapp::AsyncEventIf", 3},
        {"lmkapp::AnnoSetTable", 1, "GetAnnoSetTableEntry__Il", 1},
        {"lmkapp::AnnoSetTable", 2, "GetNumEntries", 0},
        {"lmkapp::AnnoSetTable", 3, "RenameAnnoSetTableEntry__IS__IS__IRlmkapp::AsyncEventIf", 4},
        {"lmkapp::AnnoSetTable", 4, "SaveAnnoSetTableEntry__IS__IRlmkapp::AsyncEventIf", 2},
        {"lmkapp::AnnoSetTableEntry", 0, "GetAstDiskFileName", 4},
        {"lmkapp::AnnoSetTableEntry", 1, "GetCompName", 0},
        {"lmkapp::AnnoSetTableEntry", 2,
         "GetDrawingSource__IRlmkapp::Tree__ORlmkapp::Instance__ORlmkapp::DrawingSource", 6},
        {"lmkapp::AnnoSetTableEntry", 3,
         "GetImageSource__IRlmkapp::Tree__ORlmkapp::Instance__ORlmkapp::ImageSource", 7},
        {"lmkapp::AnnoSetTableEntry", 4, "GetName", 3},
        {"lmkapp::AnnoSetTableEntry", 5, "GetPropName", 1},
        {"lmkapp::AnnoSetTableEntry", 6, "GetPropValue", 2},
        {"lmkapp::AnnoSetTableEntry", 7, "GetThumbnailDiskFileName", 5},
        {"lmkapp::AnnoSetTableEntry", 8, "GetType", 10},
        {"lmkapp::AnnoSetTableEntry", 9, "GetWindowHeight", 9},
        {"lmkapp::AnnoSetTableEntry", 10, "GetWindowWidth", 8},
        {"lmkapp::ComponentProxy", 0, "GetFileMapSource", 6},
        {"lmkapp::ComponentProxy", 1, "GetFileSource", 5},
        {"lmkapp::ComponentProxy", 2, "GetName", 1},
        {"lmkapp::ComponentProxy", 3, "GetStructure", 0},
        {"lmkapp::ComponentProxy", 4, "GetType", 3},
        {"lmkapp::ComponentProxy", 5, "SetName__IS", 2},
        {"lmkapp::ComponentProxy", 6, "SetType__Ic", 4},
        {"lmkapp::ViewableSource", 0, "GetDisplayName", 2},
        {"lmkapp::ViewableSource", 1, "GetFileSource", 0},
        {"lmkapp::ViewableSource", 2, "GetName", 1},
        {"lmkapp::ViewableSource", 3, "GetType", 3},
        {"lmkapp::DrawingSource", 0, "GetDisplayName", 2},
        {"lmkapp::DrawingSource", 1, "GetFileSource", 0},
        {"lmkapp::DrawingSource", 2, "GetName", 1},
        {"lmkapp::ImageSource", 0, "GetDisplayName", 2},
        {"lmkapp::ImageSource", 1, "GetFileSource", 0},
        {"lmkapp::ImageSource", 2, "GetName", 1},
        {"lmkapp::ZedaEngine", 98, "SetObjectTipStyle__IS__Is__Is__Is", 82},
        {"lmkapp::ZedaEngine", 99, "SetObjectTipStyle__IS__Is__Is__Is__Is__Is", 83},
        {"lmkapp::ZedaEngine", 100, "SetObjectTip__IS__IS", 79},
        {"lmkapp::ZedaEngine", 101, "SetObjectTip__Il__IS__IS", 78},
        {"lmkapp::ComponentNode", 8, "Visit__IRlmkapp::ViewStateVisitor", 6},
        {"lmkapp::ComponentNode", 9, "Visit__IRlmkapp::ViewableSourceVisitor", 5},
        {"lmkapp::SelectionController", 7, "InsertItem__IRlmkapp::Instance__Il", 1},
        {"lmkapp::SelectionController", 8, "InsertItem__IRlmkapp::SelectionItem", 3},
        {"lmkapp::SelectionController", 11, "RemoveItem__IRlmkapp::Instance__Il", 2},
        {"lmkapp::SelectionController", 12, "RemoveItem__IRlmkapp::SelectionItem", 4},
        {"lmkapp::ShapeScene", 5,
         "CreateAnnotation__IRlmkapp::AsyncEventIf__IRlmkapp::ShapeView__IS__IS__IS__IS__IS", 16},
        {"lmkapp::ShapeScene", 6, "CreateAnnotation__IS", 30},
        {"lmkapp::DrawingView", 1, "OnDestroy", 0},
        {"lmkapp::DrawingView", 4, "SetMonochrome__IRlmkapp::DisplayColorType", 1},
        {"lmkapp::DrawingView", 5, "SetMonochrome__Ib", 2},
        {"lmkapp::ImageView", 4, "SetMonochrome__Ib", 1},
        {"annotations::LeaderLine", 1, "GetAnnotationId", 2},
        {"lmkapp::World", 0, "AddMenuItem__IRlmkapp::MenuItemIf", 55},
        {"lmkapp::World", 5, "CreateParentWindow__Im__IS__Ib", 38},
        {"lmkapp::World", 6, "CreateParentWindow__Im__Ib", 39},
        {"lmkapp::World", 47, "SetBrasselAnnotationInfo__IS__IS__IS__IS", 26},
        {"lmkapp::World", 72, "SetUsersTelephone__IS", 11},
        {"lmkapp::Application", 0, "AttachToWorld__IRlmkapp::World__IS", 71},
        {"lmkapp::Application", 1, "DetachFromWorld", 72},
    };
    for (const Position& expected : positions) {
        SCOPED_TRACE(std::string(expected.interface) + " " + std::to_string(expected.position));
        yom::ProxyFactory& factory = FactoryOf(expected.interface);
        EXPECT_EQ(factory.GetMethodName(expected.position), expected.selector);
        // The marker is -2 and not -1, since -1 is what a factory answers for a position outside
        // its table.
        if (expected.tag != kAnyTag) {
            EXPECT_EQ(factory.GetMethodTag(expected.position), expected.tag);
        }
    }
}

// Searches from the front and returns -1 when the selector is absent. Selectors are strictly
// ascending, so there is at most one match.
int PositionOf(yom::ProxyFactory& factory, std::string_view selector) {
    for (int position = 0; position < factory.GetMethodCount(); ++position) {
        if (factory.GetMethodName(position) == std::string(selector)) {
            return position;
        }
    }
    return -1;
}

TEST(FactoryTable, TextsSortBeforeTheirContinuationsAndBasesAreIncluded) {
    yom::ProxyFactory& control = FactoryOf("lmkapp::EmbeddedControl");
    const int zoom = PositionOf(control, "ZoomToAll");
    // Without this check a missing ZoomToAll would give -1, and the next line would then accept a
    // table that starts with ZoomToAll__Il.
    ASSERT_GE(zoom, 0);
    // A text that is the beginning of another sorts before it, and here no other selector falls
    // between the two.
    EXPECT_EQ(PositionOf(control, "ZoomToAll__Il"), zoom + 1);

    yom::ProxyFactory& drawingView = FactoryOf("lmkapp::DrawingView");
    const int destroy = PositionOf(drawingView, "OnDestroy");
    ASSERT_GE(destroy, 0);
    // OnDestroy keeps tag 0 although it sorts to position 1 in this table.
    EXPECT_EQ(drawingView.GetMethodTag(destroy), 0);
}

TEST(ProxyAnswers, BaseClassQuestionsFollowTheInterfaceAndItsBases) {
    for (std::size_t index = 0; index < Registry().InterfaceCount(); ++index) {
        const remoting::InterfaceDescriptor& interface = Registry().Interface(index);
        SCOPED_TRACE(interface.name);
        const yu::SmartPtr<yom::ProxyObject> proxy = NewProxy(interface.name);
        ASSERT_TRUE(proxy);
        // The interface itself counts as a class at offset 0, ahead of its bases:
        // lmkapp::Application with two bases has three.
        const int classes = interface.baseCount + 1;
        EXPECT_EQ(proxy->GetBaseClassCount(), classes);
        EXPECT_EQ(proxy->BaseClassOffsetByName(interface.name), 0);
        EXPECT_EQ(proxy->GetBaseClass(0), interface.name);
        for (int base = 1; base < classes; ++base) {
            // Offsets are one ahead of the descriptor's list, so bases[0] is found at offset 1.
            // Asking by name and asking by offset must agree.
            EXPECT_EQ(proxy->BaseClassOffsetByName(interface.bases[base - 1]), base);
            EXPECT_EQ(proxy->GetBaseClass(base), interface.bases[base - 1]);
            // The bases form a flat list: each one names the interface at offset 0 as its parent.
            EXPECT_EQ(proxy->GetBaseClassParent(base), 0);
        }
        // An unknown name gives -1, which cannot be confused with 0, the offset of the interface
        // itself.
        EXPECT_EQ(proxy->BaseClassOffsetByName("lmkapp::NoSuchInterface"), -1);
        // The interface has no parent, and its answer is the same -1 that offsets outside the list
        // get, so this value alone does not tell the two cases apart.
        EXPECT_EQ(proxy->GetBaseClassParent(0), -1);
        EXPECT_EQ(proxy->GetBaseClassParent(classes), -1);
        EXPECT_EQ(proxy->GetBaseClassParent(-1), -1);
        EXPECT_TRUE(proxy->GetBaseClass(classes).empty());
        EXPECT_TRUE(proxy->GetBaseClass(-1).empty());
    }
}

TEST(ProxyAnswers, EveryProxyRefusesIncomingMessagesWithItsFixedText) {
    for (std::size_t index = 0; index < Registry().InterfaceCount(); ++index) {
        std::string name = Registry().Interface(index).name;
        const yu::SmartPtr<yom::ProxyObject> proxy = NewProxy(name);
        // Done after the proxy is made, because the factory is found by the name with its colons.
        // For lmkapp::Kernel the expected text then starts with "Protocol
        // Error:lmkapp_Kernel_proxy::HandleMessage". The name must contain "::", otherwise replace
        // throws.
        name.replace(name.find("::"), 2, "_");
        try {
            // An empty message is enough, as the refusal does not depend on what the message
            // holds.
            proxy->HandleMessage(yom::MessagePtr(new yom::Message()));
            // Reached only when HandleMessage returns normally; an exception other than a
            // runtime_error would fail the test too.
            ADD_FAILURE() << name << " accepted a message";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), ("Protocol Error:" + name +
                                        "_proxy::HandleMessage(const yom::MessagePtr&) called.")
                                           .c_str());
        }
    }
}

TEST(ProxyAnswers, ApplicationNamesItsTwoBasesAndNothingElse) {
    const yu::SmartPtr<yom::ProxyObject> proxy = NewProxy("lmkapp::Application");
    EXPECT_EQ(proxy->BaseClassOffsetByName("lmkapp::EmbeddedEvent"), 1);
    EXPECT_EQ(proxy->BaseClassOffsetByName("lmkapp::WorldController"), 2);
    EXPECT_EQ(proxy->BaseClassOffsetByName("lmkapp::View"), -1);
    // Offset 3 is the first one free: 0 is the interface itself, and 1 and 2 are the bases asked
    // for above.
    EXPECT_TRUE(proxy->GetBaseClass(3).empty());
}

TEST(ProxyAnswers, EachInterfaceViewAnswersItsOwnOffset) {
    const yu::SmartPtr<yom::ProxyObject> application = NewProxy("lmkapp::Application");
    // The factory returns a general ProxyObject, so this cast also proves that the proxy
    // implements the C++ interface it was made for.
    auto* asApplication = dynamic_cast<lmkapp::Application*>(application.get());
    ASSERT_NE(asApplication, nullptr);
    EXPECT_EQ(asApplication->GetBaseClassOffset(0), 0);
    // The cast changes nothing but the view of the same object, yet the answer goes from 0 to 1.
    // This is how a handle passed as one of its bases can say which view it was sent through.
    EXPECT_EQ(static_cast<lmkapp::EmbeddedEvent*>(asApplication)->GetBaseClassOffset(0), 1);
    EXPECT_EQ(static_cast<lmkapp::WorldController*>(asApplication)->GetBaseClassOffset(0), 2);

    const yu::SmartPtr<yom::ProxyObject> drawingView = NewProxy("lmkapp::DrawingView");
    auto* asDrawingView = dynamic_cast<lmkapp::DrawingView*>(drawingView.get());
    ASSERT_NE(asDrawingView, nullptr);
    EXPECT_EQ(asDrawingView->GetBaseClassOffset(0), 0);
    // The lmkapp::View part of a drawing view answers 1, while the stand-alone lmkapp::View proxy
    // below answers 0: the offset belongs to the place in the proxy, not to the interface.
    EXPECT_EQ(static_cast<lmkapp::View*>(asDrawingView)->GetBaseClassOffset(0), 1);

    const yu::SmartPtr<yom::ProxyObject> view = NewProxy("lmkapp::View");
    auto* asView = dynamic_cast<lmkapp::View*>(view.get());
    ASSERT_NE(asView, nullptr);
    EXPECT_EQ(asView->GetBaseClassOffset(0), 0);

    // An interface that is its proxy's own class, the plainest case, answers 0.
    const yu::SmartPtr<yom::ProxyObject> kernel = NewProxy("lmkapp::Kernel");
    auto* asKernel = dynamic_cast<lmkapp::Kernel*>(kernel.get());
    ASSERT_NE(asKernel, nullptr);
    EXPECT_EQ(asKernel->GetBaseClassOffset(0), 0);
}

}  // namespace
