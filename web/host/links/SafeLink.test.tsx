// @vitest-environment happy-dom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { LinkifiedText, SafeLink } from "./SafeLink";
import { rootEachTest } from "../../design/testing/rootEachTest";

const dom = rootEachTest();

describe("SafeLink", () => {
  it.each([
    ["https://example.com/a", "https://example.com/a", "_blank", "noopener noreferrer"],
    [" mailto:ada@example.com ", "mailto:ada@example.com", null, null],
    ["javascript:alert(1)", null, null, null],
    ["https://user:pw@example.com/", null, null, null],
    ["https://example.com/\nx", null, null, null],
  ])("%j", (href, shown, target, rel) => {
    act(() => dom.root.render(<SafeLink href={href}>the text</SafeLink>));
    const a = dom.host.querySelector("a");
    expect(dom.host.textContent).toBe("the text");
    expect(a?.getAttribute("href") ?? null).toBe(shown);
    expect(a?.getAttribute("target") ?? null).toBe(target);
    expect(a?.getAttribute("rel") ?? null).toBe(rel);
  });
});

describe("LinkifiedText", () => {
  it("renders provider text as text, its web addresses as shortened links with the full address as tooltip", () => {
    act(() => dom.root.render(<LinkifiedText text={'Room <b>4</b>: https://www.example.com/meet/abc. javascript:alert(1)'} shorten />));
    expect(dom.host.textContent).toBe("Room <b>4</b>: example.com/meet/abc. javascript:alert(1)");
    expect(dom.host.querySelector("b")).toBeNull();
    const links = [...dom.host.querySelectorAll("a")];
    expect(links.map((a) => [a.getAttribute("href"), a.getAttribute("title")])).toEqual([
      ["https://www.example.com/meet/abc", "https://www.example.com/meet/abc"],
    ]);
  });
});
