// gl_assets.cpp — shaders, meshes and the renderer's caches of textures, materials, models, sprite
// pictures and pictures made at run time. Each is made on first use and kept for the run (a
// runtime picture while it lives); one that cannot be used is one error line and a magenta
// stand-in.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "backends/gl/gl_mipmaps.h"
#include "backends/gl/gl_renderer_impl.h"
#include "platform/media/image_decode.h"

namespace flick {

namespace {
// Returns 0 and sets error on failure, with the failed shader already deleted; on success the
// caller owns the shader and error is untouched.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    // The buffer starts zeroed and its last byte is held back, so a longer log is cut but still
    // terminated.
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool read_bytes(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// Defines go ahead of the shader text so that its conditionals see them. When only the link step
// fails, p.id still holds the dead program, which ready then deletes.
bool GlRenderer::Impl::link(GlProgram& p, const char* vs, const char* fs, std::string& error,
                            const std::string& defines) {
  GLuint v = compile(GL_VERTEX_SHADER, prefix + defines + vs, error);
  if (!v) return false;
  GLuint f = compile(GL_FRAGMENT_SHADER, prefix + defines + fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // An attached shader is only marked for deletion here and goes away with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    return false;
  }
  return true;
}

// Builds a program at its first use. tried is set before the attempt, so a failed program stays at
// id 0 and is not compiled again each frame; callers skip their drawing when this returns false.
bool GlRenderer::Impl::ready(GlProgram& p) {
  if (!p.tried) {
    p.tried = true;
    std::string error;
    if (!link(p, p.vertex, p.fragment, error, p.defines)) {
      report("shader:" + p.defines + (p.fragment ? std::string(p.fragment).substr(0, 40) : ""),
             "renderer: " + error + "; what it draws is left out");
      if (p.id) glDeleteProgram(p.id);
      p.id = 0;
    }
  }
  return p.id != 0;
}

// The vertex array is bound first because it records the index buffer and attribute layout, and
// unbound last so that later binds cannot change it. Locations 0, 1 and 2 are position, normal and
// uv, and the shaders' inputs must agree. count is the number of indices, which are 32-bit, so
// draws need GL_UNSIGNED_INT.
void GlRenderer::Impl::upload_mesh(GpuMesh& g, const MeshData& m) {
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  g.count = static_cast<GLsizei>(m.indices.size());
  glBindVertexArray(0);
}

void GlRenderer::Impl::make_texture(GlTexture& t, const Image& img, bool repeat, bool mipmaps) {
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    int level = 0;
    for (const Image& smaller : mip_chain(img))
      glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   smaller.rgba.data());
    // Names the last level uploaded: three smaller pictures fill levels 1 to 3 and give 3. Without
    // it, a chain that stops short of 1x1 would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // GL's default minifying filter expects mipmaps, so a texture with level 0 alone must set this
    // to be usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  t.width = img.width;
  t.height = img.height;
}

Image GlRenderer::Impl::solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Image img;
  img.width = img.height = 1;
  img.rgba = {r, g, b, 255};
  return img;
}

// A texture file below the assets folder; the magenta stand-in (and one error line) when it
// cannot be used.
const GlTexture* GlRenderer::Impl::texture(const std::string& path, bool for_ui) {
  // One file can be cached twice, since the two uses differ: interface pictures clamp at the edges
  // and have no mipmaps, surface textures repeat and have them.
  std::string key = (for_ui ? "ui:" : "3d:") + path;
  auto it = textures.find(key);
  if (it != textures.end()) return &it->second;
  GlTexture t;
  std::vector<std::uint8_t> bytes;
  std::string error;
  Image img;
  // Two dots in a row are refused anywhere in the path, so a file named "a..b.png" cannot be
  // loaded either.
  if (path.find("..") != std::string::npos || path.empty() || path.front() == '/') {
    error = "not a path below the assets folder";
  } else if (!read_bytes(engine.assets().root() + "/" + path, bytes)) {
    error = "no such file";
  } else if (!options.decoder) {
    error = "no image decoder";
  } else {
    ImageLimits limits;
    limits.max_bytes = 32u << 20;
    options.decoder->decode(bytes, limits, img, &error);
  }
  // Each failing branch leaves img empty, so a width of 0 stands for all of them and error holds
  // the reason.
  if (img.width > 0) {
    make_texture(t, img, !for_ui, !for_ui);
  } else {
    report("texture:" + path, "texture \"" + path + "\": " + error + "; drawn magenta");
    t = magenta;
  }
  return &textures.emplace(key, t).first->second;
}

// nullptr means that no material was asked for, not that loading failed: a failure caches and
// returns the fallback.
const GlMaterial* GlRenderer::Impl::material(const MaterialRef& ref) {
  if (!ref) return nullptr;
  auto it = materials.find(ref.name);
  if (it != materials.end()) return &it->second;
  GlMaterial m;
  std::string error;
  if (!load_material(engine.assets(), ref.name, m.desc, &error)) {
    report("material:" + ref.name, "material \"" + ref.name + "\": " + error + "; drawn magenta");
    m = fallback;
  } else if (!m.desc.texture.empty()) {
    m.texture = texture(m.desc.texture, false);
    // A shared id is how a failed texture is recognised; the material then takes the fallback's
    // description too.
    if (m.texture->id == magenta.id) m.desc = fallback.desc;
  }
  return &materials.emplace(ref.name, m).first->second;
}

// An empty optional is cached for a model that cannot be loaded, so the file is tried once and
// later calls return nullptr at once.
const ModelDesc* GlRenderer::Impl::model(const std::string& name) {
  auto it = models.find(name);
  if (it == models.end()) {
    ModelDesc m;
    std::string error;
    std::optional<ModelDesc> loaded;
    if (load_model(engine.assets(), name, m, &error))
      loaded = std::move(m);
    else
      report("model:" + name, "model \"" + name + "\": " + error + "; drawn as a magenta box");
    it = models.emplace(name, std::move(loaded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

const GpuMesh* GlRenderer::Impl::mesh_file(const std::string& name) {
  auto it = mesh_files.find(name);
  if (it == mesh_files.end()) {
    MeshFileData file;
    std::string error;
    std::optional<GpuMesh> uploaded;
    if (load_mesh_file(engine.assets(), name, file, &error)) {
      MeshData data;
      data.vertices.reserve(file.positions.size());
      // Interleaves three parallel arrays by the position's index, and so relies on the loader
      // giving as many normals and uvs as positions.
      for (std::size_t i = 0; i < file.positions.size(); ++i)
        data.vertices.push_back({file.positions[i], file.normals[i], file.uvs[i]});
      data.indices = std::move(file.indices);
      GpuMesh g;
      upload_mesh(g, data);
      uploaded = g;
    } else {
      report("mesh:" + name, "mesh \"" + name + "\": " + error + "; drawn as a magenta box");
    }
    it = mesh_files.emplace(name, uploaded).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Prefers NAME.png and takes NAME.jpg only when there is no .png. The cache key ends in .png in
// both cases, so later calls find the entry without touching the disk.
const GlTexture* GlRenderer::Impl::sprite_texture(const std::string& name) {
  std::string base = "textures/" + name;
  std::string key = "ui:" + base + ".png";
  if (auto it = textures.find(key); it != textures.end()) return &it->second;
  std::error_code ec;
  std::string root = engine.assets().root() + "/";
  std::string file = base + ".png";
  if (!std::filesystem::is_regular_file(root + file, ec) && std::filesystem::is_regular_file(root + base + ".jpg", ec))
    file = base + ".jpg";
  const GlTexture* t = texture(file, true);
  // The border is set on a copy, which is then stored under key. For a .jpg, the plain entry made
  // by texture stays beside it and shares its GL texture.
  GlTexture copy = *t;
  // A sprite may say how much of each edge stays unstretched: textures/NAME.slice,
  // {"border": [left, bottom, right, top]} in texels.
  std::string slice_error;
  if (TextAsset slice = engine.assets().text(base + ".slice", &slice_error)) {
    // Parsing without exceptions gives a discarded value for bad JSON, which fails the is_object
    // test and is reported. An entry that is not a number keeps its present border value.
    auto j = nlohmann::json::parse(slice->text, nullptr, false);
    if (j.is_object() && j.contains("border") && j["border"].is_array() && j["border"].size() == 4) {
      for (int i = 0; i < 4; ++i)
        if (j["border"][i].is_number()) copy.border[i] = j["border"][i].get<float>();
    } else {
      report("slice:" + name,
             "sprite \"" + name + "\": " + base + ".slice: expected {\"border\": [left, bottom, right, top]}");
    }
  }
  textures[key] = copy;
  return &textures[key];
}

// Returns nullptr unless the pixels fill the picture exactly: 2x3 needs 24 bytes. Pixels are
// uploaded once per Image object, so a changed picture must come as a new object.
const GlTexture* GlRenderer::Impl::runtime_texture(const std::shared_ptr<const Image>& img) {
  if (!img || img->width <= 0 || img->height <= 0 ||
      img->rgba.size() != static_cast<std::size_t>(img->width) * img->height * 4)
    return nullptr;
  auto it = runtime_images.find(img.get());
  // The map is keyed by address, which a new picture may reuse after the old one is freed. Only a
  // live reference to this same picture proves that the entry is its own; otherwise the stale
  // texture is deleted and replaced.
  if (it != runtime_images.end() && it->second.image.lock() == img) return &it->second.texture;
  if (it != runtime_images.end()) {
    glDeleteTextures(1, &it->second.texture.id);
    runtime_images.erase(it);
  }
  RuntimeImage r;
  r.image = img;
  make_texture(r.texture, *img, false, false);
  return &runtime_images.emplace(img.get(), r).first->second.texture;
}

// The cache does not keep pictures alive, so textures whose picture is gone are freed here. This
// needs the GL context current and ends the use of pointers runtime_texture gave for them.
void GlRenderer::Impl::drop_released_images() {
  for (auto it = runtime_images.begin(); it != runtime_images.end();) {
    if (it->second.image.expired()) {
      glDeleteTextures(1, &it->second.texture.id);
      it = runtime_images.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace flick
