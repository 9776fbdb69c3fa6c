/*
 * Keeps the ordered list of draw passes, picks the camera a frame is drawn from, and moves frame
 * images to and from PNG files. Adding or removing a pass raises a version number, and RunPasses
 * records the version it drew. PreparePasses compares the two and asks the passes themselves, so a
 * renderer can learn before drawing whether its last picture still holds.
 */
#include "engine/render/renderer.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

glm::ivec4 FrameImage::Pixel(int x, int yFromTop) const {
  // Outside the image each channel is -1, which no 8-bit channel can hold, so a miss differs from
  // transparent black.
  if (x < 0 || yFromTop < 0 || x >= width || yFromTop >= height) return glm::ivec4(-1);
  const std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool WritePng(const std::string& path, const FrameImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    Log::Error("Screenshot: no image to write to {}", path);
    return false;
  }
  // Alpha is dropped: pixel 2 moves from bytes 8 to 10 of the RGBA rows to bytes 6 to 8 here.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (std::size_t p = 0, n = rgb.size() / 3; p < n; ++p)
    for (std::size_t c = 0; c < 3; ++c) rgb[p * 3 + c] = image.rgba[p * 4 + c];
  std::vector<unsigned char> png;
  // The encoder may deliver its output in several pieces, so each is appended.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 3, rgb.data(), image.width * 3)) {
    Log::Error("Screenshot: cannot write {}: the image could not be encoded", path);
    return false;
  }
  // Every step checked, and a temporary renamed over the target, so a full
  // disk never leaves a short or empty PNG behind.
  std::string temp = path + ".tmp-XXXXXX";
  // mkostemp fills in the X's in place, so temp then holds the real name for the rename or unlink.
  // Sharing the target's directory lets the rename replace it in one step.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Log::Error("Screenshot: cannot write {}: {}", path, std::strerror(errno));
    return false;
  }
  ::fchmod(fd, 0644);
  const unsigned char* p = png.data();
  std::size_t left = png.size();
  int err = 0;
  // A write may take only part of the data, so the rest is offered again; an interrupted call is
  // retried, other errors end the loop.
  while (left > 0 && err == 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) p += n, left -= static_cast<std::size_t>(n);
  }
  // Data is flushed before the rename exposes it. The descriptor is closed even after a failure,
  // and err keeps the first cause.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    Log::Error("Screenshot: cannot write {}: {}", path, std::strerror(err));
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, FrameImage& out) {
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes the size copied below right whatever the file holds; n, its own
  // count, goes unused.
  std::uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

void Renderer::Resize(int width, int height, float pixelScale) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  pixelScale_ = pixelScale > 0 ? pixelScale : 1;
}

int Renderer::AddPass(DrawPass pass) {
  const int id = nextId_++;
  // Equal orders keep the sequence they were added in: a new 10 among 0, 10, 20 lands just before
  // 20.
  auto at = std::upper_bound(passes_.begin(), passes_.end(), pass.order,
                             [](int order, const Entry& e) { return order < e.pass.order; });
  passes_.insert(at, Entry{id, std::move(pass)});
  ++passesVersion_;
  return id;
}

void Renderer::RemovePass(int id) {
  if (std::erase_if(passes_, [id](const Entry& e) { return e.id == id; })) ++passesVersion_;
}

bool Renderer::PreparePasses(const FrameContext& ctx) {
  bool changed = passesVersion_ != drawnPassesVersion_;
  // No early exit once something changed: every drawing pass with a prepare must still be readied.
  const auto passes = passes_;
  for (const auto& e : passes) {
    if (!e.pass.draw) continue;
    if (!e.pass.prepare) {
      changed = true;
      continue;
    }
    try {
      if (e.pass.prepare(ctx)) changed = true;
    } catch (...) {
      Log::CaughtException("Renderer.Pass " + e.pass.name);
      changed = true;
    }
  }
  return changed;
}

void Renderer::RunPasses(const FrameContext& ctx) {
  // Recorded before drawing, so a pass that edits the list meanwhile makes the next PreparePasses
  // report a change.
  drawnPassesVersion_ = passesVersion_;
  // A copy: a pass may add or remove passes.
  const auto passes = passes_;
  for (const auto& e : passes) {
    if (!e.pass.draw) continue;
    try {
      e.pass.draw(ctx);
    } catch (...) {
      Log::CaughtException("Renderer.Pass " + e.pass.name);
    }
  }
}

Camera* FindMainCamera(Engine& engine) {
  Scene& scene = engine.activeScene();
  for (GameObject* go : scene.FindAllWithTag("MainCamera"))
    for (Camera* c : go->GetComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  for (Camera* c : scene.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace engine
