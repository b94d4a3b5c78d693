import { describe, expect, it } from "vitest";
import {
  conferenceProviderNames,
  detectConferenceProvider,
  findConferenceLink,
  parseConferenceUrl,
  resolveConferenceLink,
  scanConferenceLink,
  trimLinkCandidate,
  unwrapProtectedLink,
} from "./index";

describe("parseConferenceUrl", () => {
  it("splits a link into host, path and query", () => {
    expect(parseConferenceUrl("https://US02Web.Zoom.us:443/j/123?pwd=abc#x")).toEqual({
      href: "https://US02Web.Zoom.us:443/j/123?pwd=abc#x",
      host: "us02web.zoom.us",
      path: "/j/123",
      query: "pwd=abc",
    });
    expect(parseConferenceUrl("http://example.com")).toEqual({
      href: "http://example.com",
      host: "example.com",
      path: "/",
      query: "",
    });
  });

  it.each([
    [""],
    ["ftp://example.com/j/1"],
    ["javascript:alert(1)"],
    ["https://user@zoom.us/j/1"],
    ["https://zoom.us:65536/j/1"],
    ["https://zoom.us/j/1 2"],
    ["https://zoom.us/j/<1>"],
    ["https://zo om.us/j/1"],
    ["https://exa$mple.com/"],
    ["https://zoom.us/j/" + "1".repeat(2048)],
  ])("refuses %j", (text) => {
    expect(parseConferenceUrl(text)).toBeNull();
  });

  it("accepts a port of 65535, a bracketed address and a Unicode host", () => {
    expect(parseConferenceUrl("https://zoom.us:65535/j/1")?.host).toBe("zoom.us");
    expect(parseConferenceUrl("https://[2001:db8::1]/meet")?.host).toBe("[2001:db8::1]");
    expect(parseConferenceUrl("https://bücher.example/x")?.host).toBe("bücher.example");
  });
});

describe("provider rules", () => {
  it.each([
    ["https://zoom.us/j/123456789", "zoom"],
    ["https://us02web.zoom.us/w/123", "zoom"],
    ["https://acme.zoom.com/my/room", "zoom"],
    ["https://agency.zoomgov.com/wc/123/join", "zoom"],
    ["https://zoom.us/signin", null],
    ["https://zoom.us/j/", null],
    ["https://notzoom.us/j/1", null],
    ["https://teams.microsoft.com/l/meetup-join/19%3ameeting", "teams"],
    ["https://teams.live.com/meet/9876", "teams"],
    ["https://teams.cloud.microsoft/meet/123", "teams"],
    ["https://gov.teams.microsoft.us/l/meetup-join/abc", "teams"],
    ["https://x.teams.microsoft.com/meet/1", null],
    ["https://teams.microsoft.com/downloads", null],
    ["https://meet.google.com/abc-defg-hij", "meet"],
    ["https://meet.google.com/ABC-DEFG-HIJ?authuser=0", "meet"],
    ["https://meet.google.com/_meet/abc-defg-hij/", "meet"],
    ["https://meet.google.com/lookup/teamroom", "meet"],
    ["https://meet.google.com/abc-defg-hijk", null],
    ["https://meet.google.com/", null],
    ["https://acme.webex.com/acme/j.php?MTID=m1", "webex"],
    ["https://acme.webex.com/meet/ada", "webex"],
    ["https://acme.webex.com/wbxmjs/joinservice/sites/acme", "webex"],
    ["https://acme.webex.com/about", null],
    ["https://global.gotomeeting.com/join/123456789", "gotomeeting"],
    ["https://meet.goto.com/123456789", "gotomeeting"],
    ["https://app.goto.com/meeting/123456789", "gotomeeting"],
    ["https://gotomeet.me/ada", "gotomeeting"],
    ["https://meet.goto.com/", null],
    ["https://app.goto.com/settings", null],
    ["https://chime.aws/1234567890", "chime"],
    ["https://chime.aws/download", null],
    ["https://whereby.com/ada-room", "whereby"],
    ["https://whereby.com/pricing", null],
    ["https://whereby.com/Login", null],
    ["https://meet.jit.si/MyRoom", "jitsi"],
    ["https://8x8.vc/company/room", "jitsi"],
    ["https://meet.jit.si/", null],
    ["https://example.com/j/1", null],
  ])("%s → %s", (url, provider) => {
    expect(detectConferenceProvider(url)).toBe(provider);
    expect(detectConferenceProvider(`  ${url}\n`)).toBe(provider);
  });

  it("has display names", () => {
    expect(conferenceProviderNames.teams).toBe("Microsoft Teams");
    expect(conferenceProviderNames.gotomeeting).toBe("GoTo Meeting");
    expect(conferenceProviderNames.other).toBe("Video call");
  });
});

const ZOOM = "https://zoom.us/j/123456789";
const v3 = (target: string) => `https://urldefense.com/v3/__${target}__;!!AbC!xyz$`;

describe("unwrapping protected links", () => {
  it("unwraps the version-3 form", () => {
    expect(unwrapProtectedLink(parseConferenceUrl(v3(ZOOM))!)).toBe(ZOOM);
    expect(resolveConferenceLink(v3(ZOOM))).toEqual({ url: ZOOM, provider: "zoom" });
  });

  it("unwraps the version-2 form", () => {
    const link = "https://urldefense.proofpoint.com/v2/url?u=https-3A__zoom.us_j_123456789&d=DwMF&c=x";
    expect(unwrapProtectedLink(parseConferenceUrl(link)!)).toBe(ZOOM);
  });

  it("keeps the text when the version-2 parameter does not decode", () => {
    const link = "https://urldefense.proofpoint.com/v2/url?u=https-3A__zoom.us_j_1-ZZ";
    expect(unwrapProtectedLink(parseConferenceUrl(link)!)).toBe("https%3A//zoom.us/j/1%ZZ");
  });

  it.each([
    [`https://www.google.com/url?q=${encodeURIComponent(ZOOM)}&sa=D`, ZOOM],
    [`https://safe.example/?target=+${encodeURIComponent(ZOOM)}`, ZOOM],
    [`https://r.example/?u=notalink&link=${encodeURIComponent(ZOOM)}`, ZOOM],
    [`https://r.example/?%75rl=${encodeURIComponent(ZOOM)}`, ZOOM],
    ["https://r.example/?url", null],
    ["https://r.example/?url=ftp://x", null],
  ])("reads redirect parameters: %s", (link, target) => {
    expect(unwrapProtectedLink(parseConferenceUrl(link)!)).toBe(target);
  });

  it("unwraps at most three times", () => {
    expect(resolveConferenceLink(v3(v3(v3(ZOOM))))).toEqual({ url: ZOOM, provider: "zoom" });
    expect(resolveConferenceLink(v3(v3(v3(v3(ZOOM)))))).toBeNull();
    const redirect = (t: string) => `https://r.example/?url=${encodeURIComponent(t)}`;
    expect(resolveConferenceLink(redirect(redirect(redirect(ZOOM))))?.provider).toBe("zoom");
    expect(resolveConferenceLink(redirect(redirect(redirect(redirect(ZOOM)))))).toBeNull();
  });
});

describe("trimLinkCandidate", () => {
  it.each([
    ["https://zoom.us/j/1.", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1?!.,;:*", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1)", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1).", "https://zoom.us/j/1"],
    ["https://example.com/wiki/A_(b))", "https://example.com/wiki/A_(b)"],
    ["https://example.com/wiki/A_(b)", "https://example.com/wiki/A_(b)"],
    ["https://example.com/x]", "https://example.com/x"],
    ["https://example.com/[x]", "https://example.com/[x]"],
    ["https://zoom.us/j/1&quot;&gt;", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1&#34;x", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1&#0039;x", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1&#x3C;x", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1&#x0022;x", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1&NBSP;x", "https://zoom.us/j/1"],
    ["https://zoom.us/j/1?a=1&amp;b=2", "https://zoom.us/j/1?a=1&b=2"],
    ["https://zoom.us/j/1?a=1&AMP;b=2", "https://zoom.us/j/1?a=1&b=2"],
    ["https://zoom.us/j/1&copy;", "https://zoom.us/j/1&copy"],
  ])("%s → %s", (candidate, result) => {
    expect(trimLinkCandidate(candidate)).toBe(result);
  });
});

describe("scanConferenceLink", () => {
  it.each([
    ["Join at us02web.zoom.us/j/123456789.", "https://us02web.zoom.us/j/123456789", "zoom"],
    ["Call (https://meet.google.com/abc-defg-hij) now", "https://meet.google.com/abc-defg-hij", "meet"],
    ["See https://example.com/wiki/A_(b) and meet.jit.si/Room", "https://meet.jit.si/Room", "jitsi"],
    [`<a href="https://zoom.us/j/1?pwd=x&amp;uname=a">join</a>`, "https://zoom.us/j/1?pwd=x&uname=a", "zoom"],
    ["https://zoom.us/j/42&quot;&gt;Join", "https://zoom.us/j/42", "zoom"],
    ["first https://meet.jit.si/A then https://zoom.us/j/1", "https://meet.jit.si/A", "jitsi"],
    ["bare meet.jit.si/First then https://zoom.us/j/1", "https://meet.jit.si/First", "jitsi"],
    [`Protected: ${v3(ZOOM)}`, ZOOM, "zoom"],
  ])("%s", (text, url, provider) => {
    expect(scanConferenceLink(text)).toEqual({ url, provider });
  });

  it.each([
    ["no link here"],
    [""],
    ["mail ada@zoom.us/j/1"],
    ["path x/zoom.us/j/1"],
    ["zoom.com/j/1 is not scanned bare"],
    ["8x8.vc/room is not scanned bare"],
    ["https://example.com/only"],
    ["https://zoom.us:99999/j/1"],
  ])("finds nothing in %j", (text) => {
    expect(scanConferenceLink(text)).toBeNull();
  });

  it("ignores what is not text", () => {
    expect(scanConferenceLink(null)).toBeNull();
    expect(scanConferenceLink(42)).toBeNull();
  });
});

describe("findConferenceLink", () => {
  it("takes a valid conference address as it is, with provider other when no rule knows it", () => {
    expect(findConferenceLink({ conferenceUrl: " https://video.example.org/room/1 ", location: "zoom.us/j/1" })).toEqual({
      url: "https://video.example.org/room/1",
      provider: "other",
    });
    expect(findConferenceLink({ conferenceUrl: v3(ZOOM) })).toEqual({ url: v3(ZOOM), provider: "other" });
  });

  it("scans the location, then the description, when the address fails the strict parse", () => {
    expect(
      findConferenceLink({ conferenceUrl: "https://user@zoom.us/j/9", location: "Room https://meet.jit.si/Loc", description: "https://zoom.us/j/2" }),
    ).toEqual({ url: "https://meet.jit.si/Loc", provider: "jitsi" });
    expect(findConferenceLink({ conferenceUrl: null, location: "Room 4", description: "Dial https://zoom.us/j/2." })).toEqual({
      url: "https://zoom.us/j/2",
      provider: "zoom",
    });
    expect(findConferenceLink({ conferenceUrl: null, location: null, description: null })).toBeNull();
  });
});
