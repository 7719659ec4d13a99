// Geometry values of the scene interfaces on the wire: a location as nine Floats and three
// Doubles, a box as its two stored corners, a plane as point and normal with its constant
// recomputed on reading, colours as four Floats, and Float and Double kept apart.

#include <string>
#include <vector>

#include "annotations/circle.h"
#include "lmkapp/section_cut.h"
#include "lmkapp/shape_instance.h"
#include "lmkapp/shape_source.h"
#include "lmkapp/shape_view.h"
#include "support/stand_in_objects.h"
#include "support/viewer_suite.h"

namespace interfaces_test {
namespace {

// Sends and reads placements, boxes, planes and colours through proxies of five interfaces and
// compares them field by field. Received values come from the fixed replies in the scenario; sent
// values are judged by the text the viewer logs for them. The numbers are picked so that swapping,
// sorting, normalising or rounding would show, and variables used as outputs often start with a
// different value so that an unfilled one is noticed.
class GeometryValues : public support::ViewerSuite<GeometryValues> {
  public:
    // A plane in a reply is one group of six numbers, point then normal, without a constant. For
    // GetPlane the two vectors follow as groups of their own and the boolean result comes last.
    static std::string Scenario() {
        return support::ObjectBlock({
                   {"view", "lmkapp::ShapeView"},
                   {"circle", "annotations::Circle"},
                   {"source", "lmkapp::ShapeSource"},
                   {"cut", "lmkapp::SectionCut"},
                   {"tilted", "lmkapp::SectionCut"},
                   {"shape", "lmkapp::ShapeInstance"},
               }) +
               R"(answer view GetLocation -> (1 2 3 4 5 6 7 8 9 10.5 -20 30)
answer circle GetLocation -> (2 0 0 0 2 0 0 0 2 -1 -2 -3)
answer source GetBBox -> (4 5 6 1 2 3)
answer cut GetPlane -> (1 2 3 0 0 1) (1 0 0) (0 1 0) true
answer tilted GetPlane -> (1 1 1 1 2 3) (0 1 0) (0 0 1) false
answer shape GetTransparencyOverride -> 0.25
answer shape GetModelAnnotationColorOverride -> (0.25 0.5 0.75 0.125) false
)";
    }
};

// The parameter is a reference to an array of exactly nine floats, so a matrix of another length
// does not compile.
yg::Location Placement(const float (&matrix)[9], const yg::DPoint3D& position) {
    return yg::Location(yg::FMat33(matrix), position);
}

TEST_F(GeometryValues, ALocationTravelsAsNineFloatsThenThreeDoubles) {
    const auto view = Published<lmkapp::ShapeView>("view");
    const auto circle = Published<annotations::Circle>("circle");
    ASSERT_TRUE(view && circle);
    const float turned[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};
    const yg::Location sent = Placement(turned, yg::DPoint3D(1, -2.5, 3));

    view->SetLocation(sent);
    view->FlyToLocation(sent, 2.5, true, 7);
    // Starts as the placement just sent, which differs from the reply, so an output left untouched
    // fails the comparison below.
    yg::Location read = sent;
    view->GetLocation(read);

    // In the order received, singular as it is.
    const float counted[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(read, Placement(counted, yg::DPoint3D(10.5, -20, 30)));
    const float scaled[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    EXPECT_EQ(circle->GetLocation(), Placement(scaled, yg::DPoint3D(-1, -2, -3)));
    // The view fills an output, so its selector carries the tag ORyg::Location, yet no value is
    // logged because nothing is sent for it. The circle returns its placement as the result and
    // has no tag at all.
    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{
                  "view SetLocation__IRyg::Location (0 -1 0 1 0 0 0 0 2 1 -2.5 3)",
                  "view FlyToLocation__IRyg::Location__Id__Ib__Iul (0 -1 0 1 0 0 0 0 2 1 -2.5 3) "
                  "2.5 true 7",
                  "view GetLocation__ORyg::Location",
                  "circle GetLocation",
              }));
}

TEST_F(GeometryValues, ABoxKeepsItsCornersAsTheyWereStored) {
    const auto source = Published<lmkapp::ShapeSource>("source");
    ASSERT_TRUE(source);

    const yg::FBox box = source->GetBBox();

    // The reply is (4 5 6 1 2 3), with the low corner above the high one on each axis. Code that
    // sorted the corners would give 1 2 3 here.
    EXPECT_EQ(box.low, yg::FPoint3D(4, 5, 6)) << "the first three Floats, whatever their values";
    EXPECT_EQ(box.high, yg::FPoint3D(1, 2, 3));
}

// The constant is minus the dot product of normal and point. For "cut" that is -(0*1 + 0*2 + 1*3)
// = -3, for "tilted" -(1*1 + 2*1 + 3*1) = -6. The tilted normal is not of unit length and has to
// stay so: normalising it would change both the normal and the constant.
TEST_F(GeometryValues, APlaneReadBackHasTheConstantOfItsPointAndNormal) {
    struct Case {
        const char* cut;
        yg::DPoint3D point;
        yg::DVec3 normal;
        double constant;
        yg::DVec3 first;
        yg::DVec3 second;
        bool result;
        const char* resent;  // the plane and vectors as SetPlane writes them back
    };
    const Case cases[] = {
        {"cut",
         {1, 2, 3},
         {0, 0, 1},
         -3,
         {1, 0, 0},
         {0, 1, 0},
         true,
         "(1 2 3 0 0 1) (1 0 0) (0 1 0)"},
        {"tilted",
         {1, 1, 1},
         {1, 2, 3},
         -6,
         {0, 1, 0},
         {0, 0, 1},
         false,
         "(1 1 1 1 2 3) (0 1 0) (0 0 1)"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.cut);
        const auto cut = Published<lmkapp::SectionCut>(expected.cut);
        ASSERT_TRUE(cut);
        yg::DPlane plane;
        yg::DVec3 first;
        yg::DVec3 second;

        // The second case answers false, yet the checks below still expect the plane and both
        // vectors to be filled.
        EXPECT_EQ(cut->GetPlane(5, plane, first, second), expected.result);

        EXPECT_EQ(plane.GetPoint(), expected.point);
        EXPECT_EQ(plane.GetNormal(), expected.normal);
        EXPECT_DOUBLE_EQ(plane.GetConstant(), expected.constant);
        EXPECT_EQ(first, expected.first);
        EXPECT_EQ(second, expected.second);

        // Sends back what was just read, closing the round trip: the logged plane must have the
        // same six numbers as the reply, with the recomputed constant left out.
        cut->SetPlane(3, plane, first, second);
        // Looks at the last line only, since the log of this test also holds the GetPlane call and
        // the calls of the earlier case.
        EXPECT_EQ(LoggedCalls().back(),
                  std::string(expected.cut) +
                      " SetPlane__Il__IRyg::DPlane__IRyg::DVec3__IRyg::DVec3 3 " + expected.resent);
    }
}

TEST_F(GeometryValues, ColoursAreFourFloatsAndFloatsStayApartFromDoubles) {
    const auto shape = Published<lmkapp::ShapeInstance>("shape");
    const auto view = Published<lmkapp::ShapeView>("view");
    ASSERT_TRUE(shape && view);

    // A value of the other width would not decode and the viewer would refuse the call.
    shape->OverrideTransparency(0.25f);
    // 0.25 is a power of two and exact in both widths, so plain equality holds without a
    // tolerance.
    EXPECT_EQ(shape->GetTransparencyOverride(), 0.25);
    // All four channels start at 1, which occurs nowhere in the reply (0.25 0.5 0.75 0.125), so
    // each channel must have been overwritten.
    yg::Color color(1, 1, 1, 1);
    EXPECT_FALSE(shape->GetModelAnnotationColorOverride("note", color));
    EXPECT_EQ(color, yg::Color(0.25f, 0.5f, 0.75f, 0.125f))
        << "filled although the result is false";
    shape->OverrideModelAnnotationColor("note", yg::Color(0.5f, 0, 1, 0.75f));
    // The two colours are separate groups in the log, so exchanging them would show. 0.1, 0.2 and
    // 0.3 have no exact binary form, but as Floats they are still logged in their short form.
    view->SetGradientBackgroundColor(yg::Color(0.1f, 0.2f, 0.3f, 1), yg::Color(0, 0, 0, 0));

    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{
                  "shape OverrideTransparency__If 0.25",
                  "shape GetTransparencyOverride",
                  "shape GetModelAnnotationColorOverride__IS__ORyg::Color \"note\"",
                  "shape OverrideModelAnnotationColor__IS__IRyg::Color \"note\" (0.5 0 1 0.75)",
                  "view SetGradientBackgroundColor__IRyg::Color__IRyg::Color (0.1 0.2 0.3 1) "
                  "(0 0 0 0)",
              }));
}

}  // namespace
}  // namespace interfaces_test
