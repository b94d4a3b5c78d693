// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { htmlToText, linkifySegments, mailtoUrl, safeUrl, shortenUrl } from "./links";

describe("safeUrl", () => {
  it.each<[unknown, string | null]>([
    ["https://example.com", "https://example.com/"],
    ["  HTTP://Example.com/a b ", "http://example.com/a%20b"],
    ["mailto:ada@example.com", "mailto:ada@example.com"],
    ["javascript:alert(1)", null],
    ["JAVASCRIPT:alert(1)", null],
    ["data:text/html,<script>1</script>", null],
    ["file:///etc/passwd", null],
    ["pellory://settings", null],
    ["https://user:secret@example.com/", null],
    ["https://user@example.com/", null],
    ["not a url", null],
    ["", null],
    ["https://exa\u0000mple.com", null],
    [42, null],
    [null, null],
  ])("%j gives %j", (value, expected) => expect(safeUrl(value)).toBe(expected));
});

describe("mailtoUrl", () => {
  it.each([
    ["ada@example.com", "mailto:ada@example.com"],
    [" ada.lovelace+cal@mail.example.org ", "mailto:ada.lovelace%2Bcal@mail.example.org"],
    ["jörg@bücher.de", "mailto:j%C3%B6rg@b%C3%BCcher.de"],
    ["@example.com", null],
    ["ada@example", null],
    ["ada@@example.com", null],
    ["a da@example.com", null],
    ["ada@exa_mple.com", null],
    ['"ada"@example.com', null],
    ["ada@example.com?subject=x", null],
    ["<ada>@example.com", null],
    ["no address", null],
  ])("%j gives %j", (email, expected) => expect(mailtoUrl(email)).toBe(expected));
});

describe("linkifySegments", () => {
  const links = (text: string) => linkifySegments(text).filter((s) => s.kind === "link").map((s) => s.text);

  it("keeps the offsets and the text between links", () => {
    expect(linkifySegments("See https://example.com/a. Or not.")).toEqual([
      { kind: "text", start: 0, text: "See " },
      { kind: "link", start: 4, text: "https://example.com/a", href: "https://example.com/a" },
      { kind: "text", start: 25, text: ". Or not." },
    ]);
  });

  it.each([
    ["a full stop after the address", "Go to https://example.com.", ["https://example.com"]],
    ["an address inside parentheses", "(see https://example.com/x)", ["https://example.com/x"]],
    ["balanced parentheses in the path", "https://en.example.org/wiki/A_(b)", ["https://en.example.org/wiki/A_(b)"]],
    ["brackets and punctuation together", "[https://example.com/a]!?", ["https://example.com/a"]],
    ["letter case of the scheme", "HTTPS://EXAMPLE.COM/x", ["HTTPS://EXAMPLE.COM/x"]],
    ["another scheme", "ftp://example.com javascript://x", []],
    ["credentials", "https://user:pw@example.com/", []],
    ["a quote ends the address", 'href="https://example.com/a"onclick', ["https://example.com/a"]],
    ["a zero-width space ends it", "https://example.com/a\u200bb", ["https://example.com/a"]],
    ["a scheme inside a word", "xhttps://example.com", []],
    ["nothing after the scheme", "https:// and https://", []],
  ])("%s", (_name, text, expected) => expect(links(text)).toEqual(expected));

  it("skips an address longer than 2,048 characters", () => {
    const long = `https://example.com/${"a".repeat(2100)}`;
    expect(linkifySegments(`x ${long}`)).toEqual([{ kind: "text", start: 0, text: `x ${long}` }]);
  });

  it("takes text with lone surrogates and control characters without throwing", () => {
    const text = "\ud800 https://example.com/\u0007x \udfff";
    expect(linkifySegments(text).map((s) => s.text).join("")).toBe(text);
  });
});

describe("shortenUrl", () => {
  it.each([
    ["https://www.example.com/a", 48, "example.com/a"],
    ["HTTP://WWW.Example.com", 48, "Example.com"],
    ["https://example.com/abcdefghij", 12, "example.com…"],
    ["mailto:a@b.cd", 48, "mailto:a@b.cd"],
  ])("%s to %i", (url, max, expected) => expect(shortenUrl(url, max)).toBe(expected));
});

describe("htmlToText", () => {
  it.each([
    ["plain text stays as it is", "A <3 B\n\n\n\nC", "A <3 B\n\n\n\nC"],
    ["a paragraph and a list", "<p>Agenda</p><ul><li>One</li><li>Two</li></ul>", "Agenda\n• One\n• Two"],
    ["line breaks and white space", "<div>a  \n b<br>c</div>", "a b\nc"],
    ["scripts and styles are dropped", "<p>x</p><script>alert(1)</script><style>p{}</style>", "x"],
    ["a link that shows its address adds nothing", '<a href="https://example.com">https://example.com</a>', "https://example.com"],
    ["a link with text adds its address", '<a href=" https://example.com/j ">Join</a>', "Join (https://example.com/j)"],
    ["a link with empty text is its address", '<a href="mailto:ada@example.com"></a>', "ada@example.com"],
    ["other schemes add nothing", '<a href="javascript:alert(1)">Click</a>', "Click"],
    ["many empty lines become one", "<p>a</p><br><br><br><br><p>b</p>", "a\n\nb"],
    ["an image runs nothing", '<img src="x" onerror="globalThis.hit=1">Hi', "Hi"],
  ])("%s", (_name, html, text) => {
    expect(htmlToText(html)).toBe(text);
    expect((globalThis as { hit?: number }).hit).toBeUndefined();
  });
});
