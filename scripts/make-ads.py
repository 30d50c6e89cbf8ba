#!/usr/bin/env python3
"""make-ads.py — draws the local ad network's creatives into assets/ads/ (run after changing it, or
scripts/make-content.sh; the PNGs are committed). Every creative advertises a game invented for this
project. Pure Python, drawn on content.canvas (a 5x7 pixel font letters the cards).

  banner_phone_N.png   640x100  the phone banner (320x50 dp at 2 logical pixels per dp)
  banner_smart_N.png   720x100  the full-width banner
  interstitial_N.png   360x640  portrait, shown stretched over the whole screen
  rewarded_N.png       360x640  the frames of the rewarded "video", played in a loop
"""
from content.canvas import Canvas
from content.output import Output, arguments

def badge(c, x, y):
    """The little "AD" mark every creative carries in a corner."""
    c.rounded(x, y, x + 30, y + 18, 4, (255, 204, 0))
    c.text("AD", x + 5, y + 2, 2, (40, 30, 0), shadow=False)


def install_button(c, x0, y0, x1, y1, colour, caption="INSTALL", scale=3):
    c.rounded(x0, y0 + 4, x1, y1 + 4, (y1 - y0) / 2, (0, 0, 0), 0.35)
    c.rounded(x0, y0, x1, y1, (y1 - y0) / 2, colour)
    c.text(caption, (x0 + x1) // 2, (y0 + y1) // 2 - 7 * scale // 2, scale, (255, 255, 255), centre=True)


def stars(c, seed, count, x0, y0, x1, y1):
    s = seed
    for _ in range(count):
        s = (s * 1103515245 + 12345) & 0x7FFFFFFF
        x = x0 + s % max(1, x1 - x0)
        s = (s * 1103515245 + 12345) & 0x7FFFFFFF
        y = y0 + s % max(1, y1 - y0)
        c.circle(x + 0.5, y + 0.5, 1.2 + (s % 3) * 0.5, (255, 255, 240), 0.9)


def llama(c, cx, cy, k):
    """A llama in a rocket: the ROCKET LLAMA mascot, centred at (cx, cy), k pixels per unit."""
    c.ellipse(cx, cy + 6 * k, 9 * k, 4 * k, (255, 120, 40), 0.9)  # flame
    c.ellipse(cx, cy + 4 * k, 5 * k, 3 * k, (255, 230, 120))
    c.rounded(cx - 7 * k, cy - 14 * k, cx + 7 * k, cy + 5 * k, 6 * k, (230, 232, 240))  # hull
    c.circle(cx, cy - 16 * k, 7 * k, (200, 40, 60))  # nose
    c.rect(cx - 7 * k, cy - 16 * k, cx + 7 * k, cy - 13 * k, (230, 232, 240))
    c.circle(cx, cy - 5 * k, 4.5 * k, (90, 170, 255))  # window
    c.circle(cx, cy - 5 * k, 3.4 * k, (250, 236, 210))  # llama face
    c.ellipse(cx - 2.2 * k, cy - 9.5 * k, 0.9 * k, 2 * k, (250, 236, 210))  # ears
    c.ellipse(cx + 2.2 * k, cy - 9.5 * k, 0.9 * k, 2 * k, (250, 236, 210))
    c.circle(cx - 1.3 * k, cy - 5.6 * k, 0.6 * k, (30, 30, 30))
    c.circle(cx + 1.3 * k, cy - 5.6 * k, 0.6 * k, (30, 30, 30))
    c.ellipse(cx, cy - 3.6 * k, 1.3 * k, 0.8 * k, (230, 170, 170))


def jelly(c, cx, cy, r, colour):
    c.ellipse(cx, cy + r * 0.9, r * 0.9, r * 0.18, (0, 0, 0), 0.25)
    c.ellipse(cx, cy, r, r * 0.85, colour)
    c.ellipse(cx - r * 0.35, cy - r * 0.35, r * 0.25, r * 0.15, (255, 255, 255), 0.6)
    c.circle(cx - r * 0.3, cy, r * 0.12, (30, 20, 40))
    c.circle(cx + r * 0.3, cy, r * 0.12, (30, 20, 40))


def snail(c, x, y, k, shell, body):
    """A racing snail facing right, its foot's front end at (x, y)."""
    c.rounded(x - 16 * k, y - 4 * k, x, y, 2 * k, body)  # foot
    c.ellipse(x - 2 * k, y - 6 * k, 2.6 * k, 3.4 * k, body)  # head
    c.rect(x - 2.6 * k, y - 13 * k, x - 1.8 * k, y - 8 * k, body)  # stalks
    c.rect(x + 0.2 * k, y - 13 * k, x + 1 * k, y - 8 * k, body)
    c.circle(x - 2.2 * k, y - 13 * k, 1.2 * k, (30, 30, 30))
    c.circle(x + 0.6 * k, y - 13 * k, 1.2 * k, (30, 30, 30))
    c.circle(x - 10 * k, y - 9 * k, 7 * k, shell)  # shell with its spiral
    c.circle(x - 10 * k, y - 9 * k, 4.6 * k, (255, 255, 255), 0.35)
    c.circle(x - 10 * k, y - 9 * k, 3.4 * k, shell)
    c.circle(x - 10 * k, y - 9 * k, 1.6 * k, (255, 255, 255), 0.5)
    c.text("7", int(x - 12 * k), int(y - 12 * k), max(1, k // 2), (255, 255, 255), shadow=False)


def banner_rocket_llama(w):
    c = Canvas(w, 100)
    c.gradient((36, 18, 84), (84, 30, 120))
    stars(c, 11, 40, 0, 0, w, 100)
    llama(c, 56, 62, 3)
    c.text("ROCKET LLAMA", 110, 20, 4, (255, 236, 120))
    c.text("FLY TO THE MOON!", 112, 60, 2, (220, 210, 255), shadow=False)
    install_button(c, w - 170, 28, w - 20, 72, (46, 170, 80), scale=2)
    badge(c, 4, 4)
    return c


def banner_jelly_jumpers(w):
    c = Canvas(w, 100)
    c.gradient((255, 150, 200), (255, 96, 150))
    for i, colour in enumerate([(120, 220, 255), (255, 230, 90), (150, 255, 140)]):
        jelly(c, 40 + i * 34, 66 - (i % 2) * 18, 16, colour)
    c.text("JELLY JUMPERS", 150, 18, 4, (255, 255, 255))
    c.text("BOUNCE 500 LEVELS", 152, 60, 2, (120, 20, 70), shadow=False)
    install_button(c, w - 170, 28, w - 20, 72, (90, 60, 200), "PLAY", scale=3)
    badge(c, 4, 4)
    return c


def interstitial_rocket_llama():
    c = Canvas(360, 640)
    c.gradient((18, 10, 52), (96, 40, 140))
    stars(c, 5, 160, 0, 0, 360, 640)
    c.circle(290, 120, 46, (250, 244, 220))  # the moon
    for x, y, r in ((272, 104, 9), (306, 136, 7), (284, 146, 5)):
        c.circle(x, y, r, (220, 210, 190))
    llama(c, 150, 340, 8)
    c.text("ROCKET", 180, 440, 7, (255, 236, 120), centre=True)
    c.text("LLAMA", 180, 500, 7, (255, 236, 120), centre=True)
    install_button(c, 70, 572, 290, 616, (46, 170, 80), "PLAY FREE", scale=3)
    badge(c, 8, 8)
    return c


def interstitial_castle_cooks():
    c = Canvas(360, 640)
    c.gradient((255, 200, 120), (240, 120, 60))
    c.rect(0, 400, 360, 640, (120, 70, 40))  # the kitchen floor
    for x in range(0, 360, 40):
        c.rect(x, 400, x + 20, 640, (140, 86, 50))
    c.rect(60, 150, 300, 400, (200, 190, 180))  # the castle
    for x in range(60, 300, 40):
        c.rect(x, 120, x + 24, 150, (200, 190, 180))
    c.rect(150, 300, 210, 400, (90, 50, 30))
    c.circle(180, 300, 30, (90, 50, 30))
    c.rect(90, 190, 120, 230, (60, 60, 90))
    c.rect(240, 190, 270, 230, (60, 60, 90))
    c.ellipse(180, 470, 70, 24, (70, 70, 80))  # the cooking pot
    c.rounded(110, 470, 250, 540, 20, (70, 70, 80))
    for k, x in enumerate((140, 180, 220)):
        c.circle(x, 456 - k % 2 * 10, 12, (255, 255, 255), 0.6)  # steam
    c.text("CASTLE", 180, 40, 6, (255, 255, 255), centre=True)
    c.text("COOKS", 180, 90, 4, (120, 40, 0), shadow=False, centre=True)
    install_button(c, 70, 572, 290, 616, (200, 50, 60), "INSTALL", scale=3)
    badge(c, 8, 8)
    return c


def rewarded_frame(n, frames):
    """One frame of the TURBO SNAILS race: the snails cross the track as the frames go by."""
    c = Canvas(360, 640)
    c.gradient((120, 200, 255), (200, 240, 255))
    c.rect(0, 300, 360, 640, (90, 170, 70))
    for lane in range(3):
        y = 340 + lane * 90
        c.rect(0, y, 360, y + 60, (150, 120, 90))
        for x in range(-40, 400, 60):
            shift = (n * 15) % 60
            c.rect(x - shift, y + 28, x - shift + 30, y + 32, (240, 240, 240), 0.7)
    c.rect(320, 330, 328, 620, (255, 255, 255))  # the finish line
    for j in range(0, 290, 16):
        c.rect(320 + (j // 16 % 2) * 4, 330 + j, 324 + (j // 16 % 2) * 4, 338 + j, (20, 20, 20))
    t = n / frames
    for lane, (shell, speed) in enumerate((((230, 60, 60), 1.0), ((60, 120, 230), 0.8), ((250, 200, 40), 0.9))):
        x = 60 + t * 240 * speed + lane * 6
        snail(c, x, 396 + lane * 90, 3, shell, (200, 230, 120))
    c.circle(60 + (n * 40) % 300, 80, 26, (255, 255, 255), 0.9)  # clouds drift by
    c.circle(90 + (n * 40) % 300, 74, 32, (255, 255, 255), 0.9)
    c.text("TURBO", 180, 150, 7, (255, 120, 30), centre=True)
    c.text("SNAILS", 180, 212, 7, (255, 120, 30), centre=True)
    c.text("THE SLOWEST FAST RACE", 180, 276, 2, (30, 60, 110), shadow=False, centre=True)
    badge(c, 8, 8)
    return c


def main():
    out = Output(__file__, arguments(__doc__).parse_args())
    if not out.pictures:
        return
    ads = "assets/ads/"
    banner_rocket_llama(640).save(out, ads + "banner_phone_0.png")
    banner_jelly_jumpers(640).save(out, ads + "banner_phone_1.png")
    # The same N shows the same game in both sizes, so the network can keep the two banners apart.
    banner_rocket_llama(720).save(out, ads + "banner_smart_0.png")
    banner_jelly_jumpers(720).save(out, ads + "banner_smart_1.png")
    interstitial_rocket_llama().save(out, ads + "interstitial_0.png")
    interstitial_castle_cooks().save(out, ads + "interstitial_1.png")
    frames = 8
    for n in range(frames):
        rewarded_frame(n, frames).save(out, ads + "rewarded_%d.png" % n)
    print("ad creatives written below", out.root)


if __name__ == "__main__":
    main()
