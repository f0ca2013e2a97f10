#include "Models.h"

#include <cmath>

namespace assets {
namespace {

using Profile = std::vector<std::array<float, 2>>;

Material Mat(const char* name, unsigned rgb, float roughness, float metallic = 0, float alpha = 1) {
    Material m;
    m.name = name;
    m.color = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
               alpha};
    m.roughness = roughness;
    m.metallic = metallic;
    return m;
}

Material Glow(const char* name, unsigned rgb, float strength) {
    Material m = Mat(name, rgb, 0.5f);
    m.emissive = {m.color[0] * strength, m.color[1] * strength, m.color[2] * strength};
    return m;
}

Place At(float x, float y, float z) {
    Place p;
    p.move = {x, y, z};
    return p;
}

Place Turned(float x, float y, float z, float heading, float tilt = 0) {
    Place p = At(x, y, z);
    p.heading = heading;
    p.tilt = tilt;
    return p;
}

// A turned leg with a foot and a collar, `height` tall, standing at the origin.
Profile TurnedLeg(float height, float top, float foot) {
    return {{0, 0},
            {foot, 0},
            {foot * 1.1f, height * 0.04f},
            {foot * 0.8f, height * 0.1f},
            {foot * 0.75f, height * 0.45f},
            {top * 1.2f, height * 0.85f},
            {top * 1.35f, height * 0.9f},
            {top * 1.35f, height * 0.96f},
            {top, height},
            {0, height}};
}

// Every piece of furniture shows its front to -z, the side the player walks up from; origin on
// the floor under its middle.

// The grand's outline seen from above: straight keyboard side at the front, the curved
// bentside sweeping back to the tail.
const Profile kPianoOutline = {{0.78f, -0.6f},  {0.80f, 0.0f},   {0.70f, 0.45f}, {0.45f, 0.85f}, {0.12f, 1.08f},
                               {-0.25f, 1.15f}, {-0.55f, 1.02f}, {-0.78f, 0.8f}, {-0.8f, -0.6f}};

// The case, keyboard and legs; the lid and the bench are models of their own, as a scene may
// open the one and recover the other.
Model Piano() {
    Model m;
    m.materials = {Mat("lacquer", 0x121014, 0.18f), Mat("gold", 0xD4A94A, 0.3f, 1),
                   Mat("ivory", 0xF4EEDC, 0.35f), Mat("ebony", 0x0A0A0C, 0.3f), Mat("felt", 0x7A1E2C, 0.9f)};
    Part& p = m.Add("piano");
    const Profile& outline = kPianoOutline;
    p.Extrude("lacquer", outline, 0.58f, 0.9f);
    Place rim;
    rim.scale = {1.015f, 1, 1.015f};
    p.Extrude("gold", outline, 0.88f, 0.915f, rim);
    // Keyboard case, keys and the music desk.
    p.Box("lacquer", {1.62f, 0.14f, 0.34f}, 0.03f, At(0, 0.66f, -0.72f));
    p.Box("ivory", {1.42f, 0.035f, 0.2f}, 0.005f, At(0, 0.745f, -0.78f));
    for (int k = 0; k < 36; ++k) {
        int inOctave = k % 7;
        if (inOctave == 2 || inOctave == 6) continue;  // no black key between E-F and B-C
        float x = -0.69f + static_cast<float>(k) * (1.4f / 36.0f) + 0.02f;
        p.Box("ebony", {0.022f, 0.03f, 0.11f}, 0.004f, At(x, 0.775f, -0.74f));
    }
    p.Box("ebony", {0.9f, 0.32f, 0.02f}, 0.01f, Turned(0, 1.08f, -0.5f, 0, -12));
    p.Box("felt", {1.44f, 0.02f, 0.05f}, 0.005f, At(0, 0.765f, -0.66f));
    // Three turned legs with brass cups, the pedal lyre.
    for (auto [x, z] : {std::array<float, 2>{-0.62f, -0.45f}, {0.62f, -0.45f}, {-0.2f, 0.92f}}) {
        p.Lathe("lacquer", TurnedLeg(0.58f, 0.055f, 0.07f), 16, At(x, 0, z));
        p.Cylinder("gold", 0.075f, 0.04f, 16, At(x, 0, z));
    }
    p.Box("lacquer", {0.2f, 0.5f, 0.06f}, 0.02f, At(0, 0.3f, -0.45f));
    for (float x : {-0.05f, 0.05f}) p.Box("gold", {0.035f, 0.02f, 0.14f}, 0.005f, At(x, 0.05f, -0.52f));
    return m;
}

// The lid, hinged at its front edge (the origin's line along x): flat it closes the case,
// turned about x it stands open.
Model PianoLid() {
    Model m;
    m.materials = {Mat("lacquer", 0x121014, 0.18f), Mat("gold", 0xD4A94A, 0.3f, 1), Mat("felt", 0x7A1E2C, 0.9f)};
    Part& p = m.Add("lid");
    Place lid = At(0, 0, 0.6f);
    lid.scale = {0.97f, 1, 0.97f};
    p.Extrude("lacquer", kPianoOutline, 0.0f, 0.025f, lid);
    p.Box("gold", {1.2f, 0.012f, 0.03f}, 0.004f, At(0, 0.028f, 0.02f));
    p.Box("felt", {1.3f, 0.006f, 0.02f}, 0.0f, At(0, -0.004f, 0.03f));
    return m;
}

// Its seat is white felt, so a renderer's material colours it.
Model PianoBench() {
    Model m;
    m.materials = {Mat("felt", 0xF2F0EE, 0.9f), Mat("lacquer", 0x121014, 0.18f), Mat("gold", 0xD4A94A, 0.3f, 1)};
    Part& p = m.Add("bench");
    p.Box("felt", {0.8f, 0.09f, 0.34f}, 0.035f, At(0, 0.5f, 0));
    p.Box("lacquer", {0.82f, 0.05f, 0.36f}, 0.015f, At(0, 0.44f, 0));
    for (float x : {-0.34f, 0.34f})
        for (float z : {-0.13f, 0.13f}) {
            p.Lathe("lacquer", TurnedLeg(0.42f, 0.025f, 0.035f), 12, At(x, 0, z));
            p.Cylinder("gold", 0.038f, 0.025f, 12, At(x, 0, z));
        }
    return m;
}

// The hall's long bar: four metres along z, its customers' side at -x with the foot rail.
Model BarCounter() {
    Model m;
    m.materials = {Mat("mahogany", 0x5A2418, 0.35f), Mat("marble", 0xE9E2D8, 0.2f), Mat("brass", 0xC9973E, 0.28f, 1),
                   Glow("strip", 0xFFC97A, 1.2f)};
    Part& p = m.Add("bar_counter");
    p.Box("mahogany", {1.1f, 1.02f, 3.9f}, 0.05f, At(0, 0.51f, 0));
    for (int i = 0; i < 5; ++i)
        p.Box("mahogany", {0.04f, 0.7f, 0.62f}, 0.015f, At(-0.56f, 0.5f, -1.56f + 0.78f * static_cast<float>(i)));
    p.Box("marble", {1.35f, 0.07f, 4.1f}, 0.025f, At(0, 1.06f, 0));
    p.Box("strip", {0.03f, 0.02f, 3.7f}, 0.008f, At(-0.57f, 0.96f, 0));
    p.Cylinder("brass", 0.03f, 4.0f, 12, Turned(-0.68f, 0.16f, -2.0f, 0, 90));
    for (float z : {-1.6f, 0.0f, 1.6f}) p.Cylinder("brass", 0.018f, 0.16f, 8, At(-0.68f, 0, z));
    return m;
}

Model Lamp() {
    Model m;
    m.materials = {Mat("brass", 0xC9973E, 0.28f, 1), Glow("shade", 0xF3D9A4, 0.55f),
                   Glow("bulb", 0xFFE2A8, 2.2f), Mat("marble", 0x2B2426, 0.25f)};
    Part& p = m.Add("lamp");
    p.Lathe("marble", {{0, 0}, {0.24f, 0}, {0.25f, 0.03f}, {0.2f, 0.06f}, {0.1f, 0.09f}, {0, 0.09f}}, 28);
    p.Lathe("brass",
            {{0, 0.08f},
             {0.05f, 0.08f},
             {0.03f, 0.15f},
             {0.022f, 0.8f},
             {0.04f, 0.84f},
             {0.022f, 0.88f},
             {0.02f, 1.62f},
             {0, 1.62f}},
            14);
    // A pleated drum shade: sixteen flutes in and out around a truncated cone.
    Profile shade = {{0.33f, 1.42f}, {0.34f, 1.44f}, {0.22f, 1.86f}, {0.23f, 1.88f}};
    p.Lathe("shade", shade, 16);
    p.Lathe("brass", {{0.335f, 1.41f}, {0.345f, 1.43f}}, 32);
    p.Sphere("bulb", 0.07f, 14, At(0, 1.6f, 0));
    p.Lathe("brass", {{0, 1.88f}, {0.03f, 1.9f}, {0.02f, 1.96f}, {0, 1.99f}}, 10);
    return m;
}

Model Chandelier() {
    Model m;
    m.materials = {Mat("gold", 0xD7AE52, 0.25f, 1), Mat("candle", 0xF6F0E0, 0.6f),
                   Glow("flame", 0xFFC46B, 2.6f), Mat("crystal", 0xE8F2FF, 0.05f, 0, 0.55f)};
    Part& p = m.Add("chandelier");
    // Hung from the ceiling at 3.6 m; the ring of candles at 2.9 m.
    for (int i = 0; i < 6; ++i) p.Sphere("gold", 0.025f, 8, At(0, 3.58f - 0.06f * static_cast<float>(i), 0));
    p.Lathe("gold",
            {{0, 2.55f},
             {0.05f, 2.58f},
             {0.12f, 2.7f},
             {0.1f, 2.82f},
             {0.04f, 2.9f},
             {0.06f, 3.0f},
             {0.03f, 3.15f},
             {0.02f, 3.25f},
             {0, 3.25f}},
            20);
    constexpr int kArms = 8;
    for (int i = 0; i < kArms; ++i) {
        float a = 360.0f * static_cast<float>(i) / kArms;
        float rad = a * 3.14159265f / 180.0f;
        float cx = std::sin(rad), cz = std::cos(rad);
        // An arm sweeping out and up from the stem to its candle cup.
        p.Cylinder("gold", 0.015f, 0.62f, 8, Turned(cx * 0.05f, 2.78f, cz * 0.05f, a, 72));
        float x = cx * 0.62f, z = cz * 0.62f;
        p.Lathe("gold", {{0, 2.92f}, {0.06f, 2.92f}, {0.045f, 2.96f}, {0.03f, 2.97f}, {0, 2.97f}}, 12,
                At(x, 0, z));
        p.Cylinder("candle", 0.022f, 0.13f, 10, At(x, 2.96f, z));
        p.Sphere("flame", 0.024f, 8, At(x, 3.11f, z));
        p.Sphere("crystal", 0.03f, 8, At(cx * 0.4f, 2.8f, cz * 0.4f));
        p.Sphere("crystal", 0.022f, 8, At(cx * 0.4f, 2.74f, cz * 0.4f));
    }
    p.Lathe("gold", {{0.64f, 2.86f}, {0.66f, 2.88f}, {0.64f, 2.9f}, {0.62f, 2.88f}, {0.64f, 2.86f}}, 40);
    for (int i = 0; i < 3; ++i)
        p.Sphere("crystal", 0.045f - 0.01f * static_cast<float>(i), 10,
                 At(0, 2.5f - 0.07f * static_cast<float>(i), 0));
    return m;
}

void Armchair(Part& p, float x) {
    p.Box("velvet", {0.74f, 0.18f, 0.7f}, 0.07f, At(x, 0.36f, 0));
    p.Box("velvet", {0.62f, 0.1f, 0.56f}, 0.05f, At(x, 0.49f, -0.03f));
    p.Box("velvet", {0.74f, 0.62f, 0.16f}, 0.07f, Turned(x, 0.72f, 0.3f, 0, -8));
    for (float side : {-1.0f, 1.0f}) {
        p.Box("velvet", {0.13f, 0.34f, 0.66f}, 0.06f, At(x + side * 0.36f, 0.55f, 0.0f));
        p.Box("walnut", {0.15f, 0.04f, 0.68f}, 0.02f, At(x + side * 0.36f, 0.73f, 0.0f));
    }
    for (float dx : {-0.3f, 0.3f})
        for (float z : {-0.28f, 0.28f}) {
            p.Lathe("walnut", TurnedLeg(0.27f, 0.03f, 0.028f), 10, At(x + dx, 0, z));
            p.Sphere("gold", 0.02f, 6, At(x + dx, 0.01f, z));
        }
    // Buttons of the tufted back.
    for (float bx : {-0.2f, 0.0f, 0.2f})
        for (float by : {0.62f, 0.82f}) p.Sphere("gold", 0.018f, 6, At(x + bx, by, 0.21f));
}

Model Armchairs() {
    Model m;
    m.materials = {Mat("velvet", 0x8E1F33, 0.85f), Mat("walnut", 0x4A2A18, 0.45f),
                   Mat("gold", 0xD4A94A, 0.3f, 1)};
    Part& p = m.Add("armchairs");
    Armchair(p, -0.8f);
    Armchair(p, 0.8f);
    return m;
}

Model Bar() {
    Model m;
    m.materials = {Mat("mahogany", 0x5A2418, 0.35f),
                   Mat("marble", 0xE9E2D8, 0.2f),
                   Mat("brass", 0xC9973E, 0.28f, 1),
                   Mat("mirror", 0x9FB3BF, 0.05f, 1),
                   Mat("green_glass", 0x1F6B3A, 0.1f, 0, 0.85f),
                   Mat("amber_glass", 0xB8661C, 0.1f, 0, 0.85f),
                   Mat("clear_glass", 0xD8ECF2, 0.05f, 0, 0.6f),
                   Glow("strip", 0xFFC97A, 1.6f)};
    Part& p = m.Add("bar");
    // The back bar: a cabinet with a mirror and two shelves of bottles, lit from above.
    p.Box("mahogany", {2.6f, 0.9f, 0.5f}, 0.04f, At(0, 0.45f, 0.2f));
    p.Box("marble", {2.66f, 0.05f, 0.56f}, 0.015f, At(0, 0.925f, 0.2f));
    p.Box("mahogany", {2.6f, 1.3f, 0.12f}, 0.03f, At(0, 1.6f, 0.42f));
    p.Box("mirror", {2.2f, 1.0f, 0.02f}, 0.0f, At(0, 1.6f, 0.355f));
    for (float y : {1.3f, 1.75f}) p.Box("mahogany", {2.3f, 0.04f, 0.22f}, 0.01f, At(0, y, 0.27f));
    p.Box("mahogany", {2.7f, 0.12f, 0.2f}, 0.03f, At(0, 2.3f, 0.38f));
    p.Box("strip", {2.2f, 0.03f, 0.03f}, 0.01f, At(0, 2.22f, 0.3f));
    const char* glass[] = {"green_glass", "amber_glass", "clear_glass"};
    for (int row = 0; row < 3; ++row) {
        float base = std::array<float, 3>{0.95f, 1.32f, 1.77f}[static_cast<std::size_t>(row)];
        for (int i = 0; i < 9; ++i) {
            float x = -1.0f + 0.25f * static_cast<float>(i) + (row == 1 ? 0.1f : 0.0f);
            float h = 0.22f + 0.06f * static_cast<float>((i * 7 + row * 3) % 3);
            p.Lathe(glass[(i + row) % 3],
                    {{0, 0}, {0.04f, 0}, {0.042f, h * 0.6f}, {0.015f, h * 0.8f}, {0.012f, h}, {0, h}}, 10,
                    At(x, base, 0.26f));
        }
    }
    // The counter in front, with its brass foot rail.
    p.Box("mahogany", {2.4f, 1.0f, 0.45f}, 0.05f, At(0, 0.5f, -0.55f));
    p.Box("marble", {2.5f, 0.06f, 0.56f}, 0.02f, At(0, 1.03f, -0.57f));
    p.Cylinder("brass", 0.025f, 2.3f, 10, Turned(-1.15f, 0.18f, -0.86f, 90, 90));
    for (float x : {-0.9f, 0.0f, 0.9f}) p.Cylinder("brass", 0.015f, 0.18f, 8, At(x, 0, -0.86f));
    return m;
}

Model Gramophone() {
    Model m;
    m.materials = {Mat("walnut", 0x5B3320, 0.4f), Mat("brass", 0xD0A04A, 0.25f, 1),
                   Mat("record", 0x0C0B0D, 0.3f), Mat("label", 0xB02A3A, 0.6f)};
    Part& p = m.Add("gramophone");
    // A cabinet on short legs, the turntable, the tone arm and a flared horn turned to the room.
    p.Box("walnut", {0.9f, 0.7f, 0.7f}, 0.05f, At(0, 0.55f, 0));
    for (float x : {-0.38f, 0.38f})
        for (float z : {-0.28f, 0.28f}) p.Lathe("walnut", TurnedLeg(0.2f, 0.03f, 0.03f), 10, At(x, 0, z));
    p.Box("brass", {0.1f, 0.04f, 0.02f}, 0.01f, At(0, 0.55f, -0.36f));
    p.Cylinder("record", 0.27f, 0.02f, 36, At(0, 0.9f, 0));
    p.Cylinder("label", 0.08f, 0.022f, 20, At(0, 0.9f, 0));
    p.Cylinder("brass", 0.03f, 0.12f, 12, At(0.3f, 0.9f, 0.2f));
    p.Cylinder("brass", 0.012f, 0.3f, 8, Turned(0.3f, 1.0f, 0.2f, -140, 80));
    Profile horn = {{0.035f, 0.0f}, {0.05f, 0.25f}, {0.09f, 0.45f}, {0.17f, 0.6f},
                    {0.3f, 0.7f},   {0.42f, 0.74f}, {0.43f, 0.76f}, {0.3f, 0.73f}};
    p.Lathe("brass", horn, 32, Turned(0.3f, 1.05f, 0.2f, 200, -55));
    p.Cylinder("brass", 0.03f, 0.2f, 10, At(0.3f, 0.9f, 0.2f));
    return m;
}

// The figures' pieces, each in the space of the primitive it replaces (see CharacterFigure):
// capsule pieces span y -1 .. 1 with radius 0.5, spheres radius 0.5, the skirt 0.5 wide at the
// bottom (y -1) and 0.22 at the top (y 1). Materials named "main", "skin" and "hair" take the
// character's own colours; the others keep theirs. Figures face +z.
Model Figure() {
    Model m;
    m.materials = {Mat("main", 0xFFFFFF, 0.7f),    Mat("skin", 0xF1C9A5, 0.65f),  Mat("hair", 0x3A2416, 0.8f),
                   Mat("shoes", 0x1B1416, 0.35f),  Mat("accent", 0xE8D9B5, 0.5f), Mat("eye", 0x1E1416, 0.2f),
                   Mat("gold", 0xD4A94A, 0.3f, 1), Mat("lips", 0xA8434F, 0.5f)};
    Part& leg = m.Add("leg");
    leg.Lathe("main", {{0.44f, -0.72f}, {0.4f, -0.3f}, {0.46f, 0.3f}, {0.52f, 0.8f}, {0.3f, 1.0f}, {0, 1.0f}},
              14);
    leg.Lathe("shoes", {{0, -1.0f}, {0.46f, -1.0f}, {0.48f, -0.9f}, {0.44f, -0.72f}, {0, -0.72f}}, 14);
    leg.Box("shoes", {0.8f, 0.22f, 1.0f}, 0.1f, At(0, -0.89f, 0.35f));

    Part& torso = m.Add("torso");
    torso.Lathe("main",
                {{0, -1.0f},
                 {0.44f, -1.0f},
                 {0.46f, -0.8f},
                 {0.38f, -0.25f},
                 {0.47f, 0.3f},
                 {0.5f, 0.7f},
                 {0.42f, 0.9f},
                 {0.2f, 1.0f},
                 {0, 1.02f}},
                20);
    torso.Lathe("skin", {{0.2f, 0.98f}, {0.16f, 1.08f}, {0.15f, 1.2f}, {0, 1.2f}}, 12);
    torso.Lathe("accent", {{0.205f, 0.96f}, {0.25f, 1.0f}, {0.2f, 1.04f}}, 16);
    torso.Box("accent", {0.2f, 1.0f, 0.1f}, 0.04f, At(0, 0.2f, 0.41f));
    for (float y : {0.5f, 0.2f, -0.1f}) torso.Sphere("gold", 0.045f, 8, At(0, y, 0.47f));
    torso.Lathe("shoes", {{0.44f, -0.8f}, {0.465f, -0.76f}, {0.465f, -0.66f}, {0.44f, -0.62f}}, 20);

    Part& arm = m.Add("arm");
    arm.Lathe("main", {{0, 1.0f}, {0.4f, 0.95f}, {0.5f, 0.6f}, {0.42f, -0.45f}, {0.46f, -0.55f}, {0, -0.55f}},
              12);
    arm.Lathe("accent", {{0.47f, -0.5f}, {0.47f, -0.62f}, {0.3f, -0.64f}}, 12);
    arm.Sphere("skin", 0.36f, 12, At(0, -0.82f, 0));

    Part& head = m.Add("head");
    head.Sphere("skin", 0.5f, 22);
    head.Sphere("skin", 0.08f, 10, At(0, -0.05f, 0.49f));
    for (float side : {-1.0f, 1.0f}) {
        Place ear = At(side * 0.48f, 0.0f, 0.0f);
        ear.scale = {0.5f, 1.0f, 0.8f};
        head.Sphere("skin", 0.12f, 10, ear);
    }
    Place mouth = At(0, -0.22f, 0.45f);
    mouth.scale = {1.0f, 0.35f, 0.5f};
    head.Sphere("lips", 0.09f, 10, mouth);

    Part& hair = m.Add("hair");
    hair.Lathe("hair",
               {{0.5f, -0.35f}, {0.52f, -0.1f}, {0.5f, 0.15f}, {0.4f, 0.36f}, {0.25f, 0.47f}, {0, 0.52f}},
               20);
    hair.Box("hair", {0.7f, 0.5f, 0.3f}, 0.12f, At(0, -0.2f, -0.38f));

    Part& eye = m.Add("eye");
    eye.Sphere("eye", 0.5f, 10);

    Part& skirt = m.Add("skirt");
    skirt.Lathe("main", {{0.5f, -0.88f}, {0.38f, -0.2f}, {0.26f, 0.6f}, {0.22f, 1.0f}, {0, 1.0f}}, 24);
    skirt.Lathe("accent", {{0, -1.0f}, {0.53f, -1.0f}, {0.54f, -0.93f}, {0.5f, -0.88f}, {0.49f, -0.88f}}, 24);
    skirt.Lathe("gold", {{0.235f, 0.86f}, {0.25f, 0.9f}, {0.235f, 0.94f}}, 20);
    return m;
}

}  // namespace

std::vector<NamedModel> AllModels() {
    return {{"piano", Piano()},
            {"piano_lid", PianoLid()},
            {"piano_bench", PianoBench()},
            {"lamp", Lamp()},
            {"chandelier", Chandelier()},
            {"armchairs", Armchairs()},
            {"bar", Bar()},
            {"bar_counter", BarCounter()},
            {"gramophone", Gramophone()},
            {"figure", Figure()}};
}

}  // namespace assets
