export { htmlToText, linkifySegments, mailtoUrl, safeUrl, shortenUrl, type LinkSegment } from "./links";
