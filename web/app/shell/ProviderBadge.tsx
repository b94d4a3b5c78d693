export { ProviderBadge, type ProviderBadgeProps } from "../../design/ui/ProviderBadge";
