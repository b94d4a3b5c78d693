// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { LinkifiedText, SafeLink } from "./SafeLink";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe("SafeLink", () => {
  it.each([
    ["https://example.com/a", "https://example.com/a", "_blank", "noopener noreferrer"],
    [" mailto:ada@example.com ", "mailto:ada@example.com", null, null],
    ["javascript:alert(1)", null, null, null],
    ["https://user:pw@example.com/", null, null, null],
    ["https://example.com/\nx", null, null, null],
  ])("%j", (href, shown, target, rel) => {
    act(() => root.render(<SafeLink href={href}>the text</SafeLink>));
    const a = host.querySelector("a");
    expect(host.textContent).toBe("the text");
    expect(a?.getAttribute("href") ?? null).toBe(shown);
    expect(a?.getAttribute("target") ?? null).toBe(target);
    expect(a?.getAttribute("rel") ?? null).toBe(rel);
  });
});

describe("LinkifiedText", () => {
  it("renders provider text as text, its web addresses as shortened links with the full address as tooltip", () => {
    act(() => root.render(<LinkifiedText text={'Room <b>4</b>: https://www.example.com/meet/abc. javascript:alert(1)'} shorten />));
    expect(host.textContent).toBe("Room <b>4</b>: example.com/meet/abc. javascript:alert(1)");
    expect(host.querySelector("b")).toBeNull();
    const links = [...host.querySelectorAll("a")];
    expect(links.map((a) => [a.getAttribute("href"), a.getAttribute("title")])).toEqual([
      ["https://www.example.com/meet/abc", "https://www.example.com/meet/abc"],
    ]);
  });
});
