#pragma once
// A 3D view's frame rendered and read back as RGBA rows from the top; kept as name.png in
// $CORVANE_SNAPSHOT_DIR when both are given, so that a run can be looked at.
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/GLSurface.h"
#include "ui/view3d/ModelView.h"

namespace viewtest {

inline std::vector<std::uint8_t> RenderAndRead(CModelView& view, const char* name = nullptr) {
    view.Render();
    std::vector<std::uint8_t> px = view.GetGL().GetSurface()->ReadPixels();
    const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
    if (dir && name) {
        std::vector<std::uint8_t> shot = px;
        for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;  // the clear alpha is 0
        QImage(shot.data(), view.GetGL().Width(), view.GetGL().Height(), QImage::Format_RGBA8888)
            .save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    return px;
}

}  // namespace viewtest
