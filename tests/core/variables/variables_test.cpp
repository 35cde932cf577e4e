/*
 * Checks shared variables and the references that read either a constant of their own or such a
 * variable, first as plain objects and then as fields loaded from JSON. Reader is a component that
 * exists to hold one reference of each type. The loading tests write variable files, then a
 * template that points at them, and look at the Reader on the template's root. Refused data shows
 * as a null Reader plus a logged reason.
 */
#include <gmock/gmock.h>

#include "core/variables/base_variable.h"
#include "core/variables/float_variable.h"
#include "support/test_engine.h"

using VantorGame::VariablesReferences::BaseReference;
using VantorGame::VariablesReferences::BaseVariable;
using VantorGame::VariablesReferences::FloatReference;
using VantorGame::VariablesReferences::FloatVariable;

namespace {

// Adds nothing to the base, so it shows what the generic ApplyChange does.
class IntVariable : public BaseVariable<int> {};
// A concrete type that knows how to add.
class CounterVariable : public BaseVariable<int> {
public:
    // Overrides only the form that takes an amount, which is the one tested.
    void ApplyChange(const int& amount) override { value += amount; }
};
using IntReference = BaseReference<int, IntVariable>;

class Reader : public engine::Component {
public:
    FloatReference speed;
    IntReference lives;
};

// Registered before the tests run, so that JSON can name the types; the data uses the last part of
// the name, such as Reader. CounterVariable is only built in code and needs no entry.
const bool g_registered = [] {
    engine::reflect::Register<IntVariable>("Tests::IntVariable")
        .Base<engine::Asset>()
        .Field("value", &IntVariable::value);
    engine::reflect::Register<Reader>("Tests::Reader")
        .Base<engine::Component>()
        .Field("speed", &Reader::speed)
        .Field("lives", &Reader::lives);
    return true;
}();

TEST(FloatReference, ConstantOrVariable) {
    FloatVariable shared;
    shared.value = 8;
    FloatReference reference(3);
    // Setting a variable does not switch the reference over; useConstant alone decides, so the
    // value is still 3.
    reference.variable = &shared;
    EXPECT_EQ(reference.Value(), 3);
    EXPECT_EQ(static_cast<float>(reference), 3);
    reference.useConstant = false;
    EXPECT_EQ(reference.Value(), 8);
    shared.value = 9;
    // The variable is read at each call, so the change to 9 shows without touching the reference.
    const float read = reference;
    EXPECT_EQ(read, 9);
    // A default reference is a constant of 0.
    EXPECT_EQ(FloatReference().Value(), 0);
}

TEST(FloatVariable, SetAndApply) {
    FloatVariable a, b;
    b.value = 2.5f;
    a.SetValue(1);
    // Adds the other variable's value: 1 + 2.5 = 3.5, which a float holds exactly.
    a.ApplyChange(b);
    EXPECT_EQ(a.value, 3.5f);
    a.ApplyChange(-1);
    EXPECT_EQ(a.value, 2.5f);
    a.SetValue(b);
    b.value = 0;
    EXPECT_EQ(a.value, 2.5f) << "SetValue copies, it does not link";
}

TEST(BaseVariable, GenericFormsCannotAdd) {
    IntVariable a, b;
    b.Value(4);
    a.SetValue(b);
    EXPECT_EQ(a.Value(), 4);
    // In the base class both forms leave the value alone, so it stays 4.
    a.ApplyChange(10);
    a.ApplyChange(b);
    EXPECT_EQ(a.Value(), 4);
    CounterVariable counter;
    counter.ApplyChange(3);
    EXPECT_EQ(counter.Value(), 3);

    IntReference reference(2);
    reference.variable = &a;
    EXPECT_EQ(static_cast<int>(reference), 2);
    reference.useConstant = false;
    EXPECT_EQ(reference.Value(), 4);
}

class ReferenceData : public testing::Test {
protected:
    // The variables are on disk before any template that names them is loaded.
    ReferenceData() {
        env.Write("Vars/Speed", R"({"type": "FloatVariable", "value": 6.5})");
        env.Write("Vars/Lives", R"({"type": "IntVariable", "value": 3})");
    }
    // Loads a template with one Reader whose fields are `fields`.
    Reader* Load(const std::string& name, const std::string& fields) {
        env.Write(name, R"({"template": {"name": "R", "components": [{"type": "Reader", )" + fields + "}]}}");
        // The engine starts at the first Load, after the first files are written, and later calls
        // in the same test reuse it.
        if (!engine) engine = &env.Start();
        // A refused template becomes null here, which the failure cases rely on.
        auto* t = engine->GetAssets().Load<engine::Template>(name).ValueOr(nullptr);
        return t ? t->Root().GetComponent<Reader>() : nullptr;
    }
    sinkhole::test::TestEngine env{"core"};
    engine::Engine* engine = nullptr;
};

TEST_F(ReferenceData, ReadsBothForms) {
    // A bare number is short for a constant; the object form spells the fields out.
    Reader* r = Load("A", R"("speed": 2, "lives": {"useConstant": false, "variable": "Vars/Lives"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->speed.Value(), 2);
    EXPECT_TRUE(r->speed.useConstant);
    EXPECT_EQ(r->lives.Value(), 3);
    Reader* s = Load("B", R"("speed": {"useConstant": false, "constantValue": 1, "variable": "Vars/Speed"})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->speed.Value(), 6.5f);
    // The constant is kept although the variable is the one being read.
    EXPECT_EQ(s->speed.constantValue, 1);
}

TEST_F(ReferenceData, RefusesAReferenceToNothing) {
    // The log is cleared between cases, so a message from one cannot satisfy the next.
    engine::log::Capture log;
    EXPECT_EQ(Load("C", R"("speed": {"useConstant": false})"), nullptr);
    EXPECT_TRUE(log.Contains("/speed")) << testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Contains("\"useConstant\" is false, so \"variable\" must name the variable to read"));
    log.Clear();
    // A misspelt field fails the whole load and is not skipped.
    EXPECT_EQ(Load("D", R"("speed": {"constant": 1})"), nullptr);
    EXPECT_TRUE(log.Contains("no field 'constant' here")) << testing::PrintToString(log.Texts());
    log.Clear();
    // 1.5 is refused for an int, not cut down to 1.
    EXPECT_EQ(Load("E", R"("lives": 1.5)"), nullptr);
    EXPECT_TRUE(log.Contains("expected a whole number")) << testing::PrintToString(log.Texts());
}

}  // namespace
