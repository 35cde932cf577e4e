/*
 * Checks the facing helpers and the by-name searches on transforms that live in a world of the
 * fixture's own. Google Test builds a new fixture for each test, so names and hierarchies from one
 * test cannot reach another. Make builds each hierarchy, and the expectations compare transform
 * addresses, since several objects share a name on purpose.
 */
#include <gmock/gmock.h>

#include "core/utilities/transform_extensions.h"

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using VantorGame::Utilities::Extensions::TransformExtensions;

namespace {

class TransformExtensionsTest : public testing::Test {
protected:
    // Children are attached as they are made, so the order of Make calls is the child order the
    // searches are checked against.
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name);
        if (parent) o.GetTransform().SetParent(&parent->GetTransform(), false);
        return o;
    }
    engine::World world;
};

TEST_F(TransformExtensionsTest, FacingTowardsAndAway) {
    SceneObject& self = Make("Self");
    SceneObject& target = Make("Target");
    self.GetTransform().SetPosition({1, 0, 1});
    target.GetTransform().SetPosition({1, 0, 5});
    // Target minus self is (0, 0, 4), so forward must become +z. The dot product of two unit
    // vectors is 1 only when they point the same way.
    TransformExtensions::LookAt(self.GetTransform(), target);
    EXPECT_NEAR(glm::dot(self.GetTransform().Forward(), Vector3(0, 0, 1)), 1.0f, 1e-5f);

    // From (1, 0, 1) to (5, 0, 1) is (4, 0, 0), hence +x.
    const auto towards = TransformExtensions::GetLookAtRotation(self.GetTransform(), Vector3(5, 0, 1));
    EXPECT_NEAR(glm::dot(towards * engine::math::Forward, Vector3(1, 0, 0)), 1.0f, 1e-5f);
    const auto away =
        TransformExtensions::GetLookAwayFromRotation(self.GetTransform(), target.GetTransform());
    EXPECT_NEAR(glm::dot(away * engine::math::Forward, Vector3(0, 0, -1)), 1.0f, 1e-5f);

    // Away from a point means self minus point: (1, 0, 1) - (1, 0, 0) is +z.
    TransformExtensions::LookAwayFrom(self.GetTransform(), Vector3(1, 0, 0));
    EXPECT_NEAR(glm::dot(self.GetTransform().Forward(), Vector3(0, 0, 1)), 1.0f, 1e-5f);
    TransformExtensions::LookAwayFrom(self.GetTransform(), target);
    EXPECT_NEAR(glm::dot(self.GetTransform().Forward(), Vector3(0, 0, -1)), 1.0f, 1e-5f);
}

TEST_F(TransformExtensionsTest, DeepSearchIsBreadthFirst) {
    // Root
    //   A
    //     A1
    //       Key (great-grandchild)
    //   B
    //     Key (grandchild, shallower but later in child order)
    SceneObject& root = Make("Root");
    SceneObject& a = Make("A", &root);
    SceneObject& a1 = Make("A1", &a);
    SceneObject& deep = Make("Key", &a1);
    SceneObject& b = Make("B", &root);
    SceneObject& shallow = Make("Key", &b);
    // A depth-first walk would go down through A first and return the deeper Key.
    EXPECT_EQ(TransformExtensions::FindDeepComponentInChildren(root.GetTransform(), "Key"),
              &shallow.GetTransform());
    // This search tests the starting transform too, before its children.
    EXPECT_EQ(TransformExtensions::FindDeepComponentInChildren(root.GetTransform(), "Root"),
              &root.GetTransform());
    // Names match by exact case, and no match gives null.
    EXPECT_EQ(TransformExtensions::FindDeepComponentInChildren(root.GetTransform(), "key"), nullptr);

    // Among equal depths the first in child order wins.
    SceneObject& c = Make("C", &root);
    // A already holds A1 as child 0, so this Twin is its child 1.
    Make("Twin", &a);
    Make("Twin", &c);
    EXPECT_EQ(&TransformExtensions::FindDeepComponentInChildren(root.GetTransform(), "Twin")
                   ->Owner()
                   .GetTransform(),
              &a.GetTransform().Child(1));

    // One entry per direct child at most: A gives its deep Key, B its Key, C none.
    EXPECT_THAT(TransformExtensions::FindDeepComponentsInChildren(root.GetTransform(), "Key"),
                testing::ElementsAre(&deep.GetTransform(), &shallow.GetTransform()));
}

TEST_F(TransformExtensionsTest, DirectChildMatchHidesItsSubtreeAndParentIsNotTested) {
    SceneObject& root = Make("Key");
    SceneObject& key = Make("Key", &root);
    // A search that went on below a match would list this one as well.
    Make("Key", &key);
    SceneObject& other = Make("Other", &root);
    EXPECT_THAT(TransformExtensions::FindDeepComponentsInChildren(root.GetTransform(), "Key"),
                testing::ElementsAre(&key.GetTransform()));
    // Only direct children are listed, in child order; the innermost Key is left out.
    EXPECT_THAT(TransformExtensions::GetChildren(root.GetTransform()),
                testing::ElementsAre(&key.GetTransform(), &other.GetTransform()));
}

}  // namespace
