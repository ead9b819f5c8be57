/*
 * Builds every drawing tool a render needs and checks each one through the shared FirstFailure.
 * The members are constructed in their declaration order before the body runs; the body then reads
 * their statuses and applies the quality, smoothing and alignment settings. Because FirstFailure
 * keeps only the first message, the order of these checks decides which cause a failed render
 * reports. The texture brush is made only when a texture file is named, and clearing the canvas
 * comes last, after every tool exists.
 */
#include "core/watermark/render_tools.h"

#include <QCoreApplication>

namespace marquetta {

RenderTools::RenderTools(QImage& picture, const WatermarkStyle& style,
                         const RenderSettings& settings, int formatFlags, FirstFailure& failure)
    : Graphics(&picture),
      Path(FillModeAlternate),
      Pen(style.BorderColor, style.BorderSize),
      SolidBrush(style.InnerColor),
      Family(style.FontName),
      Format(formatFlags, LANG_NEUTRAL),
      Horz(settings.MousePlacement ? StringAlignmentNear : settings.HorzPlacement),
      Vert(settings.MousePlacement ? StringAlignmentNear : settings.VertPlacement),
      textured_(!settings.TextureFileName.isEmpty()) {
    failure.Check(Graphics.LastStatus(), [&] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot draw on the %1 × %2 picture.")
            .arg(picture.width())
            .arg(picture.height());
    });
    failure.Check(
        Graphics.SetCompositingQuality(static_cast<CompositingQuality>(style.RenderQuality)), [&] {
            return QCoreApplication::translate("marquetta::Render", "Unknown render quality %1.")
                .arg(style.RenderQuality);
        });
    failure.Check(
        Graphics.SetSmoothingMode(static_cast<SmoothingMode>(style.RenderSmoothing)), [&] {
            return QCoreApplication::translate("marquetta::Render", "Unknown smoothing %1.")
                .arg(style.RenderSmoothing);
        });
    failure.Check(Path.LastStatus(), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot make the text's path.");
    });
    failure.Check(Pen.LastStatus(), [&] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot draw an outline %1 pixels wide.")
            .arg(style.BorderSize);
    });
    failure.Check(SolidBrush.LastStatus(), [] {
        return QCoreApplication::translate("marquetta::Render",
                                           "Cannot make the fill colour's brush.");
    });
    // A named texture without decoded pixels reports the file and leaves textureBrush_ empty, so
    // Fill returns none and only the outline is drawn.
    if (textured_ && !settings.Texture) {
        failure.Set(QCoreApplication::translate("marquetta::Render",
                                                "The texture \"%1\" has not been loaded.")
                        .arg(settings.TextureFileName));
    } else if (textured_) {
        // The brush shares the decoded pixels; nothing of the texture is copied.
        texture_ = std::make_unique<TGPImage>(*settings.Texture);
        textureBrush_ = std::make_unique<TGPTextureBrush>(*texture_, WrapModeTile);
        failure.Check(textureBrush_->LastStatus(), [&] {
            return QCoreApplication::translate("marquetta::Render",
                                               "The texture \"%1\" holds no picture.")
                .arg(settings.TextureFileName);
        });
    }
    failure.Check(Family.LastStatus(), [&] {
        // One failed family gives one of three messages: the graphics layer has not started, no
        // font is chosen, or the named font cannot be found.
        if (Family.LastStatus() == GdiplusNotInitialized) {
            return QCoreApplication::translate(
                "marquetta::Render", "No font can be used before the graphics layer has started.");
        }
        return style.FontName.isEmpty()
                   ? QCoreApplication::translate("marquetta::Render",
                                                 "No font is chosen for the watermark.")
                   : QCoreApplication::translate("marquetta::Render",
                                                 "The font \"%1\" is not installed.")
                         .arg(style.FontName);
    });
    failure.Check(Format.LastStatus(), [] {
        return QCoreApplication::translate("marquetta::Render", "Cannot lay out the text.");
    });
    // Under mouse placement Horz and Vert were set near/near in the initializer, so the text
    // starts at the layout rectangle's corner whatever the grid says.
    failure.Check(Format.SetAlign(static_cast<StringAlignment>(Horz)), [&] {
        return QCoreApplication::translate("marquetta::Render", "Unknown horizontal placement %1.")
            .arg(Horz);
    });
    failure.Check(Format.SetLineAlign(static_cast<StringAlignment>(Vert)), [&] {
        return QCoreApplication::translate("marquetta::Render", "Unknown vertical placement %1.")
            .arg(Vert);
    });
    // Runs only after every tool is made, filling the whole picture with the background colour
    // before any text is drawn.
    if (settings.ClearBackground) {
        failure.Check(Graphics.Clear(style.BackgroundColor), [] {
            return QCoreApplication::translate("marquetta::Render", "Cannot clear the picture.");
        });
    }
}

const TGPBrush* RenderTools::Fill() const {
    // Null when a texture is named but no brush was made.
    return textured_ ? static_cast<const TGPBrush*>(textureBrush_.get()) : &SolidBrush;
}

}  // namespace marquetta
