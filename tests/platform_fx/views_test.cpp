// Headless parts of the views and lights: camera maths, meshes, update modes, light selection and
// the post pass's switching.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/fx/lights2d.h"
#include "platform/fx/view3d.h"

using namespace platform;
using namespace platform::fx;

TEST(View3D, ProjectUnprojectAndRaysAgree) {
  View3D v(400, 200);
  v.camera.position = {0, 1, 6};
  v.camera.target = {0, 1, 0};
  v.camera.fov = 60.f;
  auto c = v.project({0, 1, 0});
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->x, 200.f, 1e-3f);
  EXPECT_NEAR(c->y, 100.f, 1e-3f);
  auto right_up = v.project({1, 2, 0});
  ASSERT_TRUE(right_up);
  EXPECT_GT(right_up->x, 200.f);
  EXPECT_LT(right_up->y, 100.f) << "up in the world is up on screen (y down)";
  EXPECT_FALSE(v.project({0, 1, 10})) << "behind the camera";

  for (glm::vec3 p : {glm::vec3(0.5f, 1.3f, -2.f), glm::vec3(-2.f, 0.f, 1.f), glm::vec3(1.f, 2.f, 3.f)}) {
    auto px = v.project(p);
    ASSERT_TRUE(px);
    float depth = glm::dot(p - v.camera.position, glm::normalize(v.camera.target - v.camera.position));
    glm::vec3 back = v.unproject(*px, depth);
    EXPECT_NEAR(glm::distance(back, p), 0.f, 1e-3f);
    Ray r = v.ray(*px);
    glm::vec3 to = glm::normalize(p - v.camera.position);
    EXPECT_NEAR(glm::dot(r.direction, to), 1.f, 1e-5f);
  }

  // The vertical field of view is kept: a point at its top edge lands on the top row; with the
  // horizontal one kept, a point at its side edge lands on the side.
  float half = glm::radians(30.f);
  auto top = v.project({0, 1 + 6 * std::tan(half), 0});
  EXPECT_NEAR(top->y, 0.f, 1e-2f);
  v.camera.keep_height = false;
  auto side = v.project({6 * std::tan(half), 1, 0});
  EXPECT_NEAR(side->x, 400.f, 1e-2f);
}

TEST(View3D, AnOffAxisFrustumShowsAPlaneAtOneUnitPerPixel) {
  // The eye in front of the point (200, 40) of a 400 x 200 picture, the window shifted down so that
  // the plane z = 0 fills the picture exactly: pixel (x, y) shows the world point (x, -y, 0).
  View3D v(400, 200);
  float d = 500;
  v.camera.position = {200, -40, d};
  v.camera.target = {200, -40, 0};
  v.camera.near = 1;
  v.camera.far = 5000;
  v.camera.frustum_size = 200 / d;
  v.camera.frustum_offset = {0, -(100 - 40) / d};
  for (glm::vec2 px : {glm::vec2(0, 0), glm::vec2(400, 200), glm::vec2(123, 77)}) {
    auto p = v.project({px.x, -px.y, 0});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, px.x, 1e-2f);
    EXPECT_NEAR(p->y, px.y, 1e-2f);
  }
  // Farther points converge toward the eye's point.
  auto lejos = v.project({0, -200, -1000});
  ASSERT_TRUE(lejos);
  EXPECT_GT(lejos->x, 0.f);
  EXPECT_LT(lejos->y, 200.f);
  glm::vec3 back = v.unproject({123, 77}, d);
  EXPECT_NEAR(glm::distance(back, glm::vec3(123, -77, 0)), 0.f, 1e-2f);
}

TEST(View3D, MeshesAndUpdateModes) {
  auto box = Mesh::box({2, 1, 0.5f});
  EXPECT_EQ(box->vertices.size(), 24u);
  EXPECT_EQ(box->indices.size(), 36u);
  for (std::size_t t = 0; t < box->indices.size(); t += 3) {
    const auto& a = box->vertices[box->indices[t]];
    const auto& b = box->vertices[box->indices[t + 1]];
    const auto& c = box->vertices[box->indices[t + 2]];
    glm::vec3 n = glm::cross(b.pos - a.pos, c.pos - a.pos);
    EXPECT_GT(glm::dot(n, a.normal), 0.f) << "counter-clockwise from outside";
    EXPECT_GT(glm::dot(a.normal, a.pos), 0.f) << "normals point out";
    EXPECT_LE(std::abs(a.pos.x), 1.f);
    EXPECT_LE(std::abs(a.pos.z), 0.25f);
  }
  auto plane = Mesh::plane({4, 4}, 3);
  EXPECT_EQ(plane->vertices.size(), 16u);
  EXPECT_EQ(plane->indices.size(), 54u);
  const auto& p0 = plane->vertices[plane->indices[0]];
  const auto& p1 = plane->vertices[plane->indices[1]];
  const auto& p2 = plane->vertices[plane->indices[2]];
  EXPECT_GT(glm::cross(p1.pos - p0.pos, p2.pos - p0.pos).y, 0.f) << "the plane faces up";
  EXPECT_EQ(Mesh::quad({1, 2})->indices.size(), 6u);

  View3D v(8, 8);
  EXPECT_TRUE(v.wants_render());
  v.update_mode = UpdateMode::Disabled;
  EXPECT_FALSE(v.wants_render());
  EXPECT_FALSE(v.texture()) << "nothing drawn yet";
}

TEST(Lights2D, MaskRangeAndStrengthPickTheLights) {
  LitPicture pic;
  pic.light_mask = 0b10;
  gfx::Rect dst{{100, 100}, {50, 50}};
  std::vector<PointLight2D> lights(7);
  for (int i = 0; i < 7; ++i) {
    lights[i].position = {125.f + 10 * i, 125.f};
    lights[i].layer = 0b10;
    lights[i].energy = 1.f + i * 0.1f;
  }
  lights[0].layer = 0b01;                 // another layer
  lights[1].position = {1000.f, 1000.f};  // out of range
  lights[2].enabled = false;
  auto use = lights_for(pic, dst, lights);
  ASSERT_EQ(use.size(), 4u);
  EXPECT_FLOAT_EQ(use[0].energy, 1.6f) << "strongest first";
  for (const auto& l : use) {
    EXPECT_NE(l.energy, lights[0].energy);
    EXPECT_NE(l.energy, lights[1].energy);
    EXPECT_NE(l.energy, lights[2].energy);
  }
  pic.light_mask = 0b01;
  ASSERT_EQ(lights_for(pic, dst, lights).size(), 1u);
}

TEST(PostPass, BloomSwitchKeepsParametersAndOffDrawsNothing) {
  PostPass pp;
  ASSERT_TRUE(pp.material());
  EXPECT_TRUE(pp.material()->screen_mipmaps);
  pp.material()->set("bloom", 0.4f);
  auto with_bloom = pp.material()->shader;
  pp.use_bloom(false);
  EXPECT_NE(pp.material()->shader, with_bloom);
  EXPECT_FLOAT_EQ(pp.material()->get_float("bloom"), 0.4f);
  EXPECT_TRUE(pp.material()->reads_screen);
  pp.use_bloom(true);
  EXPECT_EQ(pp.material()->shader, with_bloom);

  gfx::DrawList list;
  pp.enabled = false;
  pp.draw(list, {1600, 900});
  EXPECT_TRUE(list.empty());
}

TEST(PostPass, CopiesTheScreenOnlyWhenGradingNeedsIt) {
  PostPass pp;
  auto draw = [&] {
    gfx::DrawList list;
    pp.draw(list, {1600, 900});
    return list;
  };
  // At rest: the glow is a screen pass (small copies made inside the frame and added), which a
  // frame drawn in part can redraw near what changed; nothing reads the screen.
  auto rest = draw();
  ASSERT_EQ(rest.commands().size(), 1u);
  ASSERT_TRUE(rest.commands()[0].pass);
  EXPECT_GT(rest.commands()[0].pass->reach, 0);
  // Its key follows its parameters, so that a change of strength redraws all of it.
  std::uint64_t key = rest.commands()[0].pass->key;
  EXPECT_EQ(draw().commands()[0].pass->key, key);
  pp.material()->set("bloom", 0.3f);
  EXPECT_NE(draw().commands()[0].pass->key, key);
  // A tint multiplies the screen after the glow.
  pp.material()->set("tinte", glm::vec3(1, 0.5f, 0.5f));
  auto tinted = draw();
  ASSERT_EQ(tinted.commands().size(), 2u);
  EXPECT_EQ(tinted.commands()[1].blend, gfx::BlendMode::Multiply);
  // Without bloom and tint there is nothing to do.
  pp.material()->set("tinte", glm::vec3(1, 1, 1));
  pp.use_bloom(false);
  EXPECT_TRUE(draw().empty());
  // Saturation or contrast need the whole picture: the full shader runs over a copy of the screen.
  pp.material()->set("contraste", 1.2f);
  auto graded = draw();
  ASSERT_EQ(graded.commands().size(), 1u);
  EXPECT_EQ(graded.commands()[0].material, pp.material());
}
