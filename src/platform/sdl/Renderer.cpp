#include "platform/sdl/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/View.h"
#include "platform/Widgets.h"

namespace platform::sdl {

Renderer::Renderer(SDL_Renderer* renderer)
    : renderer_(renderer), pictures_(renderer), texts_(renderer), scaled_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Vec2 Renderer::toSdl(Vec2 screen) const {
    return {screen.x, static_cast<float>(Engine::get().app.screenHeight) - screen.y};
}

float Renderer::worldPixels() const {
    float cam = 1;
    if (auto c = Engine::get().mainCamera)
        if (auto camera = c->get<Camera>()) cam = camera->zoom * camera->unitsToCanvas;
    if (cam == 0) cam = 1;  // as platform::view treats it
    return cam * view::canvasScale();
}

int Renderer::sceneIndexOf(const GameObject* o) const {
    auto it = std::lower_bound(indexOf_.begin(), indexOf_.end(), o,
                               [](const std::pair<const GameObject*, int>& e, const GameObject* k) { return e.first < k; });
    return it != indexOf_.end() && it->first == o ? it->second : 0;
}

void Renderer::draw(Scene& scene) {
    auto& app = Engine::get().app;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    float s = view::canvasScale();
    float cw = view::kCanvasWidth * s, ch = view::kCanvasHeight * s;
    SDL_Rect area{static_cast<int>(std::lround((app.screenWidth - cw) * 0.5f)),
                  static_cast<int>(std::lround((app.screenHeight - ch) * 0.5f)), static_cast<int>(std::lround(cw)),
                  static_cast<int>(std::lround(ch))};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, 255);
    SDL_RenderFillRect(renderer_, &area);
    // Whatever stands outside the canvas (a window parked at x 1000) stays hidden.
    SDL_RenderSetClipRect(renderer_, &area);

    auto& objs = scene.objects();
    indexOf_.clear();
    for (size_t i = 0; i < objs.size(); ++i) indexOf_.emplace_back(objs[i].get(), static_cast<int>(i));
    std::sort(indexOf_.begin(), indexOf_.end());

    drawWorld(scene);

    canvases_.clear();
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* o = objs[i].get();
        auto c = o->get<Canvas>();
        if (c && c->enabled && !o->destroyed() && o->activeInHierarchy()) canvases_.emplace_back(o, static_cast<int>(i));
    }
    std::sort(canvases_.begin(), canvases_.end(), [](const auto& a, const auto& b) {
        int sa = a.first->template get<Canvas>()->sortOrder, sb = b.first->template get<Canvas>()->sortOrder;
        return sa != sb ? sa < sb : a.second < b.second;
    });
    for (auto& [canvas, index] : canvases_) drawCanvas(*canvas);

    SDL_RenderSetClipRect(renderer_, nullptr);
    texts_.endFrame();
    if (++frames_ % 60 == 0) pictures_.evictDead();
    if (pictures_.destroyed() != picturesDestroyed_) {
        picturesDestroyed_ = pictures_.destroyed();
        scaled_.clear();
    }
    scaled_.endFrame();
}

void Renderer::drawWorld(Scene& scene) {
    auto& objs = scene.objects();
    world_.clear();
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* o = objs[i].get();
        auto sprite = o->get<Sprite>();
        if (!sprite && !o->get<Text>()) continue;
        if (o->destroyed() || view::canvasOf(*o) || !o->activeInHierarchy()) continue;
        world_.push_back({o, sprite ? sprite->order : 0, static_cast<int>(i)});
    }
    std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });

    float unit = worldPixels();
    for (auto& item : world_) {
        GameObject& o = *item.obj;
        Vec2 screen = view::worldToScreen(o.position().xy());
        if (auto sprite = o.get<Sprite>()) {
            auto rect = o.get<Rect>();
            SDL_Texture* tex = nullptr;
            Quad q;
            if (sprite->picture) {
                tex = pictures_.texture(sprite->picture);
                q.width = static_cast<float>(sprite->picture->width);
                q.height = static_cast<float>(sprite->picture->height);
                q.pivot = {sprite->picture->pivotX, sprite->picture->pivotY};
            } else if (rect) {
                tex = pictures_.white();
            }
            if (rect) {
                q.width = rect->width;
                q.height = rect->height;
                q.pivot = {rect->pivotX, rect->pivotY};
            }
            Vec2 ws = o.worldScale();
            q.centre = toSdl(screen);
            q.width *= ws.x * unit;
            q.height *= ws.y * unit;
            q.angle = o.angle();
            drawQuad(tex, q, sprite->color);
        }
        if (auto text = o.get<Text>()) drawText(*text, o, screen, unit);
    }
}

void Renderer::drawCanvas(GameObject& canvas) {
    stack_.clear();
    stack_.push_back(&canvas);
    while (!stack_.empty()) {
        GameObject* o = stack_.back();
        stack_.pop_back();
        // A nested canvas is drawn in its own turn.
        if (o != &canvas && o->get<Canvas>()) continue;
        if (!o->activeSelf() || o->destroyed()) continue;
        drawUiObject(*o);
        size_t base = stack_.size();
        for (GameObject* c : o->children()) stack_.push_back(c);
        // Popped from the back: the earliest sibling in scene order comes first.
        std::sort(stack_.begin() + static_cast<long>(base), stack_.end(),
                  [this](const GameObject* a, const GameObject* b) { return sceneIndexOf(a) > sceneIndexOf(b); });
    }
}

void Renderer::drawUiObject(GameObject& o) {
    Vec2 screen = view::canvasToScreen(o.position().xy());
    float unit = view::canvasScale();
    auto rect = o.get<Rect>();
    if (auto img = o.get<Image>()) {
        SDL_Texture* tex = nullptr;
        Quad q;
        if (img->picture) {
            tex = pictures_.texture(img->picture);
            float pw = static_cast<float>(img->picture->width), ph = static_cast<float>(img->picture->height);
            if (rect) {
                q.width = rect->width;
                q.height = rect->height;
                q.pivot = {rect->pivotX, rect->pivotY};
                if (img->preserveAspect && pw > 0 && ph > 0) {
                    float k = std::min(q.width / pw, q.height / ph);
                    q.width = pw * k;
                    q.height = ph * k;
                }
            } else {
                q.width = pw;
                q.height = ph;
                q.pivot = {img->picture->pivotX, img->picture->pivotY};
            }
        } else if (rect) {
            tex = pictures_.white();
            q.width = rect->width;
            q.height = rect->height;
            q.pivot = {rect->pivotX, rect->pivotY};
        }
        Color c = img->color;
        if (auto b = o.get<Button>(); b && !b->interactable) {
            c.r = static_cast<std::uint8_t>(c.r / 2);
            c.g = static_cast<std::uint8_t>(c.g / 2);
            c.b = static_cast<std::uint8_t>(c.b / 2);
        }
        Vec2 ws = o.worldScale();
        q.centre = toSdl(screen);
        q.width *= ws.x * unit;
        q.height *= ws.y * unit;
        q.angle = o.angle();
        drawQuad(tex, q, c);
    }
    if (auto text = o.get<Text>()) drawText(*text, o, screen, unit);
}

void Renderer::drawText(const Text& text, const GameObject& obj, Vec2 screen, float unit) {
    if (text.text.empty()) return;
    int px = static_cast<int>(std::lround(text.size * unit));
    if (px < 2) return;  // too small to read
    auto rect = obj.get<Rect>();
    float boxW = rect ? rect->width * unit : 0;
    int wrap = text.wrap && rect ? std::max(1, static_cast<int>(std::lround(boxW))) : TextCache::kNoWrap;
    auto r = texts_.get(text.text, px, text.bold, wrap, text.align);
    if (!r) return;
    float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
    // Left edge of the text in unscaled pixels from the object's position.
    float left;
    if (rect)
        left = text.align == Align::Left ? -boxW * 0.5f : text.align == Align::Right ? boxW * 0.5f - w : -w * 0.5f;
    else
        left = text.align == Align::Left ? 0 : text.align == Align::Right ? -w : -w * 0.5f;
    Vec2 ws = obj.worldScale();
    float a = obj.angle() * kDegToRad;
    float off = (left + w * 0.5f) * ws.x;
    Vec2 centre = screen + Vec2{off * std::cos(a), off * std::sin(a)};
    Quad q;
    q.centre = toSdl(centre);
    q.width = w * ws.x;
    q.height = h * ws.y;
    q.angle = obj.angle();
    drawQuad(r->texture, q, text.color);
}

void Renderer::drawQuad(SDL_Texture* tex, const Quad& q, Color color) {
    if (!tex || color.a == 0) return;
    float w = std::abs(q.width), h = std::abs(q.height);
    if (w < 0.01f || h < 0.01f) return;
    bool flipX = q.width < 0, flipY = q.height < 0;
    // A mirrored picture still hangs on its pivot.
    float px = flipX ? 1 - q.pivot.x : q.pivot.x;
    float fromTop = flipY ? q.pivot.y : 1 - q.pivot.y;
    SDL_FRect dst{q.centre.x - px * w, q.centre.y - fromTop * h, w, h};
    SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex, color.a);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    float angle = std::fmod(q.angle, 360.0f);
    if (std::abs(angle) < 0.01f) {
        // Whole-pixel edges: text stays crisp and tiles meet without seams.
        float x0 = std::round(dst.x), y0 = std::round(dst.y);
        dst = {x0, y0, std::round(dst.x + w) - x0, std::round(dst.y + h) - y0};
        if (tex == pictures_.white()) {
            // A plain rectangle: a fill is far cheaper than a stretched blit.
            SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        if (!flip) {
            if (SDL_Texture* copy = scaled_.get(tex, static_cast<int>(dst.w), static_cast<int>(dst.h))) {
                SDL_SetTextureColorMod(copy, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(copy, color.a);
                tex = copy;
            }
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
            return;
        }
        angle = 0;
    }
    SDL_FPoint centre{px * w, fromTop * h};
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, -angle, &centre, static_cast<SDL_RendererFlip>(flip));
}

}  // namespace platform::sdl
