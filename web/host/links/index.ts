export { openExternalLink } from "./openExternalLink";
export { LinkifiedText, SafeLink, type LinkifiedTextProps, type SafeLinkProps } from "./SafeLink";
