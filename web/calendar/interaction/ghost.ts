// The element that shows where a dragged event would land. It is moved by a transform and sized
// directly, writing only what changed, so a drag never redraws the grid.

export interface GhostPlacement {
  x: number;
  y: number;
  width: number;
  height: number | null;
  title: string;
  time: string;
  variant: "event" | "create";
  hue: string | null;
}

export class DragGhost {
  private last: Partial<Record<string, string>> = {};

  constructor(readonly el: HTMLElement) {}

  private write(name: string, value: string, apply: (v: string) => void): void {
    if (this.last[name] === value) return;
    this.last[name] = value;
    apply(value);
  }

  place(p: GhostPlacement): void {
    const el = this.el;
    this.write("transform", `translate(${Math.round(p.x)}px, ${Math.round(p.y)}px)`, (v) => (el.style.transform = v));
    this.write("width", `${Math.max(0, Math.round(p.width))}px`, (v) => (el.style.width = v));
    if (p.height !== null) this.write("height", `${Math.max(0, Math.round(p.height))}px`, (v) => (el.style.height = v));
    this.write("variant", p.variant, (v) => el.setAttribute("data-variant", v));
    this.write("hue", p.hue ?? "", (v) => (v ? el.setAttribute("data-cal-hue", v) : el.removeAttribute("data-cal-hue")));
    const title = el.querySelector<HTMLElement>("[data-ghost-title]");
    const time = el.querySelector<HTMLElement>("[data-ghost-time]");
    this.write("title", p.title, (v) => {
      if (title) title.textContent = v;
    });
    this.write("time", p.time, (v) => {
      if (time) time.textContent = v;
    });
    this.write("hidden", "shown", () => el.removeAttribute("hidden"));
  }

  hide(): void {
    this.write("hidden", "hidden", () => this.el.setAttribute("hidden", ""));
  }
}
