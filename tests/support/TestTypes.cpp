/*
 * Registers the test components, records and assets under the names that scene JSON uses for their
 * fields and operations, and implements the few with behaviour. It also provides the temporary
 * content folder that a test world loads from. A member left out of its registration block here is
 * not bound by name.
 */
#include "tests/support/TestTypes.h"

#include <fstream>
#include <random>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

namespace spytest {

SPY_DEFINE_TYPE(Waypoint)
{
    t.Field<&Waypoint::label>("label");
    t.Field<&Waypoint::wait>("wait");
}

SPY_DEFINE_TYPE(ProbeData)
{
    t.Field<&ProbeData::count>("count");
    t.Field<&ProbeData::title>("title");
}

SPY_DEFINE_TYPE(Probe)
{
    t.Field<&Probe::flag>("flag");
    t.Field<&Probe::number>("number");
    t.Field<&Probe::ratio>("ratio");
    t.Field<&Probe::text>("text");
    t.Field<&Probe::offset>("offset");
    t.Field<&Probe::mood>("mood");
    t.Field<&Probe::target>("target");
    t.Field<&Probe::trace>("trace");
    t.Field<&Probe::data>("data");
    t.Field<&Probe::weights>("weights");
    t.Field<&Probe::route>("route");
    t.Field<&Probe::onPoke>("onPoke");
    t.Field<&Probe::onAmount>("onAmount");
    t.Operation<&Probe::Poke>("Poke");
    t.Operation<&Probe::SetNumber>("SetNumber");
    t.Operation<&Probe::Scale>("Scale");
    t.Operation<&Probe::Say>("Say");
    t.Operation<&Probe::Toggle>("Toggle");
    t.Operation<&Probe::Point>("Point");
    t.Operation<&Probe::Pair>("Pair");
}

spy::Handle<Solo> Solo::Instance;

SPY_DEFINE_TYPE(Solo)
{
    t.SingleInstance<&Solo::Instance>();
    t.Field<&Solo::persistent>("persistent");
    t.Operation<&Solo::Ping>("Ping");
}

void Solo::OnCreate()
{
    // A copy that fails the claim leaves at once, so it never asks to be kept across scene loads.
    if (!spy::ClaimSingleInstance(Instance, this)) return;
    if (persistent) spy::KeepAcrossSceneLoads(&Owner());
}

// Static, so a test can read it after the component that wrote it is gone.
std::string SceneSwitcher::seenInLate;

SPY_DEFINE_TYPE(SceneSwitcher) { t.Field<&SceneSwitcher::next>("next"); }

void SceneSwitcher::EveryFrame()
{
    if (next.empty()) return;
    spy::World::Current().LoadScene(next);
    // Clearing the name makes this a single request; otherwise every later frame would ask for the
    // load again.
    next.clear();
}

void SceneSwitcher::LateEveryFrame() { seenInLate = spy::World::Current().ActiveScene()->Name(); }

TempContent::TempContent()
{
    std::random_device rd;
    // Two random numbers make it unlikely that two folders share a name.
    m_root = std::filesystem::temp_directory_path() / ("spyglass-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_root);
}

TempContent::~TempContent()
{
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

void TempContent::Write(const std::string& relative, const std::string& text) const
{
    std::filesystem::path p = m_root / relative;
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the bytes as given, which sounds and pictures need. The temporary stream
    // closes at the end of the statement, so the file is complete when Write returns.
    std::ofstream(p, std::ios::binary) << text;
}

void TempContent::SceneList(const std::vector<std::string>& names) const
{
    std::string list = "{\"scenes\": [";
    // The names A and B give {"scenes": ["A", "B"]}. Names are not escaped, so they must not
    // contain quotes or backslashes.
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", \"" : "\"") + names[i] + "\"";
    Write("scenes.json", list + "]}");
}

} // namespace spytest
