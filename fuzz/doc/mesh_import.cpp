// The mesh file readers of the document: OBJ text and the scene exchange body. The first byte picks
// the reader (even: OBJ, odd: exchange). A mesh that reads gets its edges, as an import does; an OBJ
// mesh must write and read back with the same vertices and faces.
#include <cstdlib>
#include <string>

#include "core/piece/CToyMesh.h"
#include "fuzz/FuzzSupport.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "ui/doc/ObjReader.h"
#include "ui/doc/ObjWriter.h"
#include "ui/doc/SceneExchange.h"
#include "ui/doc/tests/KQFixture.h"

static void Seeds(corvane::fuzz::Seeds& out) {
    const std::string objs[] = {
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n",
        "# t\r\no a\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\nvn 0 0 1\r\n"
        "usemtl m\r\nf 1/1/1 2/2/1 3/3/1\r\nf -3 -2 -1\r\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\nf 1 2\n",
    };
    int n = 0;
    for (const std::string& o : objs) out.add("obj." + std::to_string(n++), std::string(1, '\0') + o);
    kqfixture::Options plain;
    plain.paint = false;
    plain.unknownTags = false;
    const std::string bodies[] = {kqfixture::Body(kqfixture::Options()), kqfixture::Body(plain)};
    n = 0;
    for (const std::string& b : bodies) out.add("kq." + std::to_string(n++), "\1" + kqfixture::Header(11999) + b);
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool exchange = data[0] & 1;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    if (!exchange) {
        qorb::CToyMesh mesh;
        if (!lumvane::ReadObjText(body.c_str(), body.size(), mesh, error)) return 0;
        mesh.CreateEdgeInfoOfMesh();
        const std::string text = lumvane::WriteObjText(mesh, 1.0);
        qorb::CToyMesh back;
        if (!lumvane::ReadObjText(text.c_str(), text.size(), back, error)) std::abort();
        if (back.GetVSize() != mesh.GetVSize() || back.GetFSize() != mesh.GetFSize()) std::abort();
        for (int i = 0; i < mesh.GetVSize(); ++i)
            for (int k = 0; k < 3; ++k)
                if (back.GetV(i).Co3d()[k] != mesh.GetV(i).Co3d()[k]) std::abort();
        return 0;
    }
    qorb::CmemStream in;
    in.write(body.data(), unsigned(body.size()));
    qorb::C3DScene scene;
    scene.CreateTexture();
    lumvane::ExchangeScene kq;
    if (!lumvane::ReadSceneExchange(in, scene, "fuzz.kq", kq, error)) return 0;
    kq.meshes.front().CreateEdgeInfoOfMesh();
    return 0;
}
